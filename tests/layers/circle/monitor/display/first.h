#pragma once
#include "monitor/display/second.h"
