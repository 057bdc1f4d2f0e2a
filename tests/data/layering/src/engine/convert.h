// The conversion at the top may include every room.
#pragma once
#include "engine/dds/writer.h"
#include "engine/stages/stages.h"
