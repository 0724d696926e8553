#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "framework/application.h"
#include "monitor/forms/forms.h"
#include "monitor/forms/startup.h"
#include "tests/support/test_platform.h"

// A copy of the installation folder as the current folder, virtual time and
// fake services; StartForms creates the ten windows as start-up does.
class ShellFixture {
 public:
  ShellFixture() : cwd_(install_.path()) { testing_support::CopyInstallation(install_.path()); }
  ~ShellFixture() {
    app.reset();
    ClearFormReferences();
  }

  bool StartForms() {
    app = std::make_unique<framework::Application>("Mainsguard");
    bool ok = CreateFormsOrReport(*app);
    if (!ok) {
      app.reset();
      ClearFormReferences();
    }
    return ok;
  }

  std::string Install(const std::string& name = "") const {
    return name.empty() ? install_.path() : install_.file(name);
  }
  std::string Picture(const std::string& name) const { return install_.file("pictures/" + name); }

  testing_support::TestPlatform platform;
  testing_support::MessageRecorder messages;
  std::unique_ptr<framework::Application> app;

 private:
  testing_support::TempDir install_;
  testing_support::ScopedCurrentDir cwd_;
};
