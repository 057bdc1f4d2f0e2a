// A block codec that reaches up into the DDS file room.
#pragma once
#include "engine/dds/writer.h"
