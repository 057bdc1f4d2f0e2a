// The base reaches the conversion at the top of the engine.
#pragma once
#include "engine/convert.h"
