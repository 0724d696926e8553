#pragma once
#include "monitor/display/first.h"
