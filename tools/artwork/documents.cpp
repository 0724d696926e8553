// The delivered data files and the help document.
#include <QFile>
#include <cstdio>

#include "tools/artwork/documents.h"

namespace art {

namespace {

// Every page default; "Shutdown Auto" and "Show Minimize" have none and start off.
constexpr char kSettings[] =
    "Com Port=1\r\n"
    "Save Auto=1\r\n"
    "Shutdown Auto=0\r\n"
    "Shutdown UPS=1\r\n"
    "Show Utility Fault Dialog=1\r\n"
    "Show Battery Low Dialog=1\r\n"
    "Show Utility Resume Dialog=1\r\n"
    "Show Battery Resume Dialog=1\r\n"
    "Show UPS Fault Dialog=1\r\n"
    "Utility Fault Shutdown Time=2\r\n"
    "Battery Low Shutdown Time=1\r\n"
    "UPS Shutdown gap=1\r\n"
    "Show Minimize=0\r\n";

// Written in the same key=value form with CRLF line ends as kSettings, with AutoDisplay set to 0.
constexpr char kSaveListFlag[] = "AutoDisplay=0\r\n";

// A raw string with an html delimiter, so the quotes, parentheses and backslash-free markup inside
// are kept byte for byte without escaping. It ends only at the closing sequence, which holds no
// other place in the text. The page states defaults, ranges and file locations in words: the
// settings table (Com1, 2 minutes, 1 minute, 1 minute, all five alarms on) mirrors the values in
// kSettings, and the paths pictures/Setting.env and pictures/SaveListDlg.ini match the names
// WriteDataFiles uses. A change on one side needs the same change on the other. It is written out
// as Index.htm.
constexpr char kHelp[] = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Mainsguard Help</title>
<style>
  body { margin: 0; background: #e9ecf0; color: #222a35; font: 15px/1.55 Arial, "Liberation Sans", sans-serif; }
  header { background: #1b2029; color: #fff; padding: 22px 40px 18px; border-bottom: 4px solid #40ce70; }
  header h1 { margin: 0; font-size: 28px; letter-spacing: 0.5px; }
  header p { margin: 4px 0 0; color: #96a6bc; }
  main { max-width: 880px; margin: 0 auto; padding: 10px 40px 60px; }
  nav { background: #fff; border: 1px solid #cfd6df; border-radius: 8px; padding: 12px 22px; margin: 22px 0; }
  nav ol { margin: 6px 0; columns: 2; }
  h2 { margin-top: 40px; padding-bottom: 4px; border-bottom: 2px solid #cfd6df; color: #1b2029; }
  h3 { margin-top: 26px; color: #2f3a4a; }
  table { border-collapse: collapse; width: 100%; margin: 12px 0; background: #fff; }
  th, td { border: 1px solid #cfd6df; padding: 6px 10px; text-align: left; vertical-align: top; }
  th { background: #dde3ea; }
  code, kbd { background: #dde3ea; border-radius: 3px; padding: 1px 5px; font-family: "Liberation Mono", monospace; font-size: 13px; }
  pre { background: #1b2029; color: #e2e8f0; padding: 12px 16px; border-radius: 6px; overflow-x: auto; }
  .ok { color: #1f8a45; font-weight: bold; }
  .warn { color: #b36b00; font-weight: bold; }
  .bad { color: #c3271d; font-weight: bold; }
  .note { background: #fff7e0; border-left: 4px solid #ffb224; padding: 8px 14px; margin: 14px 0; }
  ol.steps li { margin-bottom: 8px; }
  footer { color: #6b7788; font-size: 13px; margin-top: 50px; border-top: 1px solid #cfd6df; padding-top: 10px; }
</style>
</head>
<body>
<header>
  <h1>Mainsguard Help</h1>
  <p>UPS power monitor, version 1.0</p>
</header>
<main>

<nav>
  <strong>Contents</strong>
  <ol>
    <li><a href="#about">What Mainsguard does</a></li>
    <li><a href="#window">The main window</a></li>
    <li><a href="#pages">The four pages</a></li>
    <li><a href="#settings">Settings</a></li>
    <li><a href="#failure">What happens in a power failure</a></li>
    <li><a href="#tests">Battery tests and the beeper</a></li>
    <li><a href="#saved">The saved files list</a></li>
    <li><a href="#trouble">Troubleshooting</a></li>
  </ol>
</nav>

<h2 id="about">1. What Mainsguard does</h2>
<p>Mainsguard watches a small uninterruptible power supply (UPS) connected to this computer by a USB or
serial cable. Once a second it asks the UPS for its state and shows it: whether the mains is present,
how the UPS is supplying the computer, how full the battery is and how much load the UPS carries.</p>
<p>When the mains fails, the battery runs low, power returns or the UPS reports a fault, Mainsguard
pops up an alarm. If the mains stays away, it can close your programs (saving unsaved documents),
tell the UPS to switch itself off and shut the computer down before the battery is exhausted.</p>
<p>Mainsguard keeps running in the notification area of the panel. Its icon's tooltip shows the
battery capacity while the UPS runs on battery and the load otherwise. Right-click the icon for
its menu: <b>Saved Files List</b>, <b>Restore</b>, <b>Minimize</b> and <b>Exit</b>. The window
itself has no close button: the minimize mark at its top right corner sends it to the
notification area, and <b>Exit</b> in the icon's menu ends the program.</p>

<h2 id="window">2. The main window</h2>
<p>Drag the window by its top strip. The four tabs under it choose the page shown on the left
(see <a href="#pages">The four pages</a>); everything else is always visible.</p>

<h3>Status indicators</h3>
<p>Four lamps at the lower left show the state of the UPS. A green lamp is normal, an amber lamp
asks for attention, a red lamp is a fault.</p>
<table>
  <tr><th>Indicator</th><th>States</th></tr>
  <tr><td>UPS Mode</td><td><span class="ok">Normal</span> / <span class="ok">Bypass</span>: mains power goes straight through.<br>
    <span class="warn">Boost</span>: the mains voltage is low and the UPS raises it.<br>
    <span class="warn">Buck</span>: the mains voltage is high and the UPS lowers it.<br>
    <span class="warn">Battery</span>: the computer runs from the UPS battery.</td></tr>
  <tr><td>UPS Status</td><td><span class="ok">Normal</span>; <span class="warn">Testing</span>: a battery test is running;
    <span class="bad">Fault</span>: the UPS reports an internal fault; <span class="bad">Shutdown</span>: the UPS is about to switch its output off.</td></tr>
  <tr><td>Batt Status</td><td><span class="ok">Normal</span>; <span class="bad">Empty</span>: the battery is low.</td></tr>
  <tr><td>AC Status</td><td><span class="ok">Normal</span>: the mains is present; <span class="bad">Abnormal</span>: the mains has failed.</td></tr>
</table>

<h3>Block diagram</h3>
<p>The diagram at the lower right shows the path the power takes through the UPS, from the mains
(<b>IN</b>) to your computer (<b>OUT</b>). Live wires glow and carry arrows in the direction of the
flow: green for mains power, amber where the voltage regulator (AVR) is boosting or bucking, orange
for battery power, grey for idle routes and red dashes for a failed mains. Its caption names the mode:
line mode, boost, buck, battery mode or battery test.</p>

<h3>Battery capacity and load</h3>
<p>The two bars at the upper right show the battery capacity and the load of the UPS in percent, with
the value beside them. Each bar has eleven segments; the first is always lit while the UPS is
connected. Capacity shows <b>NA</b> until the UPS has reported its ratings. When the UPS switches
to or from battery, the capacity is held for a moment (1.5 s and 2.5 s) so that the change of
battery voltage does not make it jump.</p>

<h3>Link light</h3>
<p>Under the indicators, a green light sweeps to and fro along the link bar while the UPS answers,
and the bar reads <b>UPS Connected</b>. A dark, still bar with <b>UPS Disconnected</b> means that
Mainsguard cannot reach the UPS (see <a href="#trouble">Troubleshooting</a>).</p>

<h3>Shutdown countdown</h3>
<p>The clock in the corner of the diagram (hours, minutes, seconds) shows the time Mainsguard waits
after a mains failure before it shuts the computer down. During a power failure with automatic
shutdown on, it counts down.</p>

<h2 id="pages">3. The four pages</h2>
<table>
  <tr><th>Tab</th><th>Page</th></tr>
  <tr><td>UPS Info</td><td>The identity of the UPS (manufacturer, model, version, type) and its ratings
    (output frequency, voltage and current, battery voltage), as the UPS reports them.</td></tr>
  <tr><td>UPS Control</td><td>The beeper switch and the battery tests, with the elapsed test time
    (see <a href="#tests">Battery tests and the beeper</a>).</td></tr>
  <tr><td>Setting</td><td>Three small pages of settings, chosen with the buttons on the left
    (see <a href="#settings">Settings</a>). The page always opens on its first page, as saved.</td></tr>
  <tr><td>Help</td><td><b>Content and Index</b> opens this document, <b>About</b> shows the version,
    <b>Saved Files List</b> shows the documents saved during the last shutdown.</td></tr>
</table>

<h2 id="settings">4. Settings</h2>
<p>Each settings page has three buttons: <b>Apply</b> saves the page, <b>Cancel</b> puts back what is
saved, <b>Default</b> fills in the defaults (which still need <b>Apply</b>). Nothing takes effect
before <b>Apply</b>. The settings are kept in <code>pictures/Setting.env</code> in the installation
folder and survive updates.</p>

<h3>Link &amp; Power</h3>
<table>
  <tr><th>Setting</th><th>Meaning</th><th>Default</th></tr>
  <tr><td>Link Port</td><td>USB or Com1 to Com4. Mainsguard always searches all ports for the UPS and
    marks the port where it found it; choose a port here to switch to it at once.</td><td>Com1</td></tr>
  <tr><td>Save File &amp; Shutdown Windows</td><td>YES: a mains failure starts the countdown, and when it
    runs out Mainsguard closes your programs and shuts the computer down. NO: alarms only.</td><td>YES</td></tr>
  <tr><td>Shutdown UPS</td><td>YES: at the end of a shutdown Mainsguard also tells the UPS to switch its
    output off after the <i>Shutdown UPS Delay</i>, which saves the battery.</td><td>YES</td></tr>
</table>
<p>The two choices go together: switching the automatic shutdown to NO also switches the UPS shutdown
to NO, and switching the UPS shutdown to YES also switches the automatic shutdown to YES.</p>

<h3>Alarms</h3>
<p>Pop up an alarm when: <b>Utility Failure</b> (the mains fails), <b>Battery Low</b>, <b>Battery
Recovered</b> (the battery is no longer low), <b>Power Restored</b> (the mains is back), <b>UPS
Failure</b>. All are on by default. An alarm flashes until you close it with its <b>Close</b> button;
its window can be dragged and minimized.</p>

<h3>Times</h3>
<table>
  <tr><th>Setting</th><th>Allowed</th><th>Default</th></tr>
  <tr><td>Utility Failure Shutdown in</td><td>1 to 2880 minutes (whole numbers)</td><td>2</td></tr>
  <tr><td>Battery Low Shutdown in</td><td>0 to 600 minutes (whole numbers); when the battery runs low during a
    power failure, this time takes over if it is shorter than the time left</td><td>1</td></tr>
  <tr><td>Shutdown UPS Delay</td><td>0.2 to 0.9 minutes in tenths, or 1 to 10 whole minutes: how long the UPS
    waits before it switches off</td><td>1</td></tr>
</table>
<p>A value out of range is refused with a message, and the three fields go back to their saved values.</p>

<h2 id="failure">5. What happens in a power failure</h2>
<ol class="steps">
  <li><b>The mains fails.</b> The UPS switches to battery. AC Status turns <span class="bad">Abnormal</span>,
    UPS Mode <span class="warn">Battery</span>, the diagram shows battery mode and the
    <b>Utility Failure</b> alarm pops up.</li>
  <li><b>The countdown starts</b> (only with <i>Save File &amp; Shutdown Windows</i> set to YES) from the
    <i>Utility Failure Shutdown</i> time. If the battery runs low, the <b>Battery Low</b> alarm pops up and
    the shorter <i>Battery Low Shutdown</i> time takes over.</li>
  <li><b>If the mains returns</b> before the countdown ends, the countdown stops and resets, the
    <b>Power Restored</b> alarm pops up and nothing is shut down.</li>
  <li><b>When the countdown reaches zero</b>, Mainsguard stops monitoring and closes your programs one by one,
    as you would at the keyboard. When a program asks whether to save changes, Mainsguard answers yes;
    a document that has never been saved is saved in the <code>Saves</code> folder of the installation
    folder under a name such as <code>_260115_01</code> (date and number; the program adds its own
    extension). Do not use the keyboard or mouse while this runs.</li>
  <li><b>The UPS is told to switch off</b> (with <i>Shutdown UPS</i> set to YES) after the
    <i>Shutdown UPS Delay</i>, so the battery is not drained completely.</li>
  <li><b>The computer shuts down</b> about three seconds later.</li>
  <li><b>At the next start</b> Mainsguard shows the <a href="#saved">saved files list</a>, so you can find
    the documents it saved.</li>
</ol>

<h2 id="tests">6. Battery tests and the beeper</h2>
<p>On the <b>UPS Control</b> page choose a test and click <b>Run</b>:</p>
<ul>
  <li><b>Test 10 Sec</b>: a ten-second test.</li>
  <li><b>Test</b> <i>n</i> <b>Min</b>: a test of 1 to 99 minutes.</li>
  <li><b>Test Until Battery Low</b>: runs until the battery is low. This uses most of the battery's
    charge; do not run it shortly before you may need the UPS.</li>
</ul>
<p>During the test UPS Status shows <span class="warn">Testing</span>, the diagram shows the battery
carrying the load and <b>Elapsed Time</b> counts. <b>Stop</b> ends the test. If the UPS does not start
the test within about five seconds, Mainsguard withdraws the request by itself.</p>
<p><b>Beeper ON/OFF</b>: while the UPS runs on battery it beeps. Click the round button to switch the
beeper off or on again; the speaker picture shows what the UPS reports. The button is available only
in battery mode and accepts one click every four seconds.</p>

<h2 id="saved">7. The saved files list</h2>
<p>The list shows, for the last unattended shutdown, each program (<b>Apps</b>) and the file it saved
(<b>Files</b>). Open it from the icon's menu or the Help page. It appears by itself at the start after
an unattended shutdown, and at every start while <b>Display Saved Files List On Mainsguard Restart</b>
stays ticked. Your choice is kept in <code>pictures/SaveListDlg.ini</code>.</p>

<h2 id="trouble">8. Troubleshooting</h2>
<h3>The bar reads "UPS Disconnected"</h3>
<ul>
  <li>Check that the UPS is switched on and that its data cable (USB or serial) is plugged in at both ends.</li>
  <li>Mainsguard searches USB and Com1 to Com4 by itself; give it a few seconds after plugging in.</li>
  <li>Your user needs access to the device: serial ports usually belong to the <code>dialout</code> group,
    USB UPS devices appear as <code>/dev/hidraw*</code>.</li>
  <li>Open the link window to see what is sent to and received from the UPS: double-click the blank spot to
    the right of the small UPS picture at the top left of the Help page.</li>
</ul>
<h3>Which device is Com1?</h3>
<p>Com<i>N</i> is <code>&lt;installation folder&gt;/ports/com<i>N</i></code> when that exists, otherwise
<code>/dev/ttyS</code><i>N&minus;1</i> (Com1 is <code>/dev/ttyS0</code>). To use a USB-serial adapter or
any other device, make <code>ports/com</code><i>N</i> a symbolic link to it:</p>
<pre>cd &lt;installation folder&gt;
mkdir -p ports
ln -sf /dev/ttyUSB0 ports/com1</pre>
<h3>Trying out a shutdown safely</h3>
<p>Start Mainsguard with the environment variable <code>MAINSGUARD_DRY_RUN=1</code>. Everything it would do
outside itself (keystrokes to other programs, bringing windows to the front, switching the computer off,
starting the shutdown helper) is then only logged and shown, so you can watch a whole power-failure
sequence without losing work:</p>
<pre>MAINSGUARD_DRY_RUN=1 ./mainsguard</pre>
<h3>Other messages</h3>
<ul>
  <li><b>Mainsguard does not start, naming a picture or Setting.env</b>: start it with the installation
    folder as the current folder; it reads its files from the <code>pictures</code> folder there.</li>
  <li><b>"Cannot create Dirs"</b>: the <code>Saves</code> folder cannot be created; make the installation
    folder writable.</li>
  <li><b>"Cannot create file ..."</b>: the settings cannot be saved; make the <code>pictures</code> folder writable.</li>
  <li><b>Nothing happens when you start it a second time</b>: only one copy runs at a time; look for its icon
    in the notification area.</li>
  <li><b>The window ignores the keyboard for a second</b>: key combinations with Alt are blocked briefly
    so they cannot close or move the window by accident.</li>
</ul>

<footer>Mainsguard 1.0 &middot; (c) 2026 Mainsguard developers</footer>
</main>
</body>
</html>
)html";

// Replaces the file's whole contents and reports any failure on stderr with the path.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // Truncate makes sure a shorter new text leaves no tail of an older, longer file. A write that
  // returns fewer bytes than given counts as a failure, just as a failed open does.
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size()) return true;
  std::fprintf(stderr, "mg_artwork: cannot write %s\n", qPrintable(path));
  return false;
}

// The user's choices live in these files: never overwrite them.
bool WriteIfMissing(const QString& path, const QByteArray& bytes) {
  // An existing file counts as success and is left untouched, even if its contents differ from the
  // defaults. Only a missing file is created from the built-in text. The char arrays become
  // QByteArray through its const char* constructor, which stops at the terminating NUL, so the NUL
  // is not written.
  return QFile::exists(path) || WriteFile(path, bytes);
}

}  // namespace

// Both files go into the same folder, under the names the help page points users to.
bool WriteDataFiles(const QString& picturesFolder) {
  // Each call's result is stored before the two are combined, so a failure on the first file does
  // not stop the second from being written.
  const bool settings = WriteIfMissing(picturesFolder + "/Setting.env", kSettings);
  const bool flag = WriteIfMissing(picturesFolder + "/SaveListDlg.ini", kSaveListFlag);
  // The result is true only when both files already existed or were written in full.
  return settings && flag;
}

// Unlike the data files, the help page is written on every run, so Index.htm always matches kHelp.
// Any edits made to it in place are overwritten.
bool WriteHelp(const QString& helpFolder) { return WriteFile(helpFolder + "/Index.htm", kHelp); }

}  // namespace art
