// A stage that reads files: a room of the same place sideways.
#include "engine/png/reader.h"
