#pragma once

// True, after telling the user, when a window with one of the guarded titles
// exists: "Mainsguard31", "Mainsguard20" or "MainsguardRunning".
bool StartupRefused();
