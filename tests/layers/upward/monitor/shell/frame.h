#pragma once
#include "monitor/display/panel.h"
