/*
 * Test fixtures that set up and undo state for a scope. TestPlatform makes its VirtualScheduler
 * current and installs its fake and real services for its lifetime; MessageRecorder sends message
 * box text into a vector; TempDir and ScopedCurrentDir create or switch a folder and undo it in
 * the destructor. The file helpers read and write whole files in binary and throw when a file
 * cannot be opened.
 */
#include "tests/support/test_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

TestPlatform::TestPlatform() {
  hadScheduler_ = framework::Scheduler::HasCurrent();
  if (hadScheduler_) previousScheduler_ = &framework::Scheduler::Current();
  // The scheduler is made current before the services are installed; the destructor undoes these
  // in reverse order.
  framework::Scheduler::SetCurrent(&scheduler);
  installed_ = std::make_unique<platform::ScopedServices>(services());
}

TestPlatform::~TestPlatform() {
  installed_.reset();
  // When no scheduler was current before, none is left current.
  framework::Scheduler::SetCurrent(hadScheduler_ ? previousScheduler_ : nullptr);
}

platform::Services TestPlatform::services() {
  platform::Services s;
  s.clock = &clock;
  s.locale = &locale;
  s.windows = &windows;
  s.system = &system;
  s.files = &files;
  s.serial = &serial;
  s.hid = &hid;
  s.network = &network;
  s.power = &power;
  s.processes = &processes;
  s.shell = &shell;
  // The services act for real rather than only reporting.
  s.dryRun = false;
  return s;
}

namespace {
framework::MessageBox::Sink g_previousSink;
}

MessageRecorder::MessageRecorder() {
  framework::MessageBox::SetSink([this](const std::string& text) { messages.push_back(text); });
}

MessageRecorder::~MessageRecorder() { framework::MessageBox::SetSink(nullptr); }

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "mainsguard-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and creates the folder for the owner only.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have made parts read-only; make them writable to clean up.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  // The root folder needs the same, or remove_all could not delete its entries.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  // The error_code overloads keep this destructor from throwing; failures are ignored.
  fs::remove_all(path_, ec);
}

// The old folder is saved first; fs::current_path(path) throws if the path cannot be entered.
ScopedCurrentDir::ScopedCurrentDir(const std::string& path) : previous_(fs::current_path().string()) {
  fs::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // The extra parentheses make this a string built from the stream rather than a function
  // declaration.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // trunc replaces any earlier content in full.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
}

std::string BuiltInstallation() { return MG_APP_DIR; }

void CopyInstallation(const std::string& target) {
  fs::create_directories(target);
  for (const char* folder : {"pictures", "Mainsguard Help"})
    fs::copy(fs::path(MG_APP_DIR) / folder, fs::path(target) / folder, fs::copy_options::recursive);
}

}  // namespace testing_support
