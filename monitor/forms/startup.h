#pragma once
#include "monitor/shell/instance_guard.h"

namespace framework {
class Application;
}

// Creates the ten windows in their fixed order. An error escapes; the forms
// made so far are destroyed with the application.
void CreateForms(framework::Application& app);

// CreateForms; when it fails, destroys the windows made so far, then tells
// the user, and gives false.
bool CreateFormsOrReport(framework::Application& app);

// Forgets the ten window references (after the application destroyed them).
void ClearFormReferences();

// The whole program: the guard, the windows, the event loop. Always 0.
int RunMainsguard();
