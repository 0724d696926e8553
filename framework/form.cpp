/*
 * Runs a Form as a top-level Qt window and puts pictures on it either directly through the X
 * server or through small child widgets. FormWidget is the window: it fills its colour, tracks
 * whether it is really on screen and tells registered watchers when that changes. PaintOnScreen
 * first tries the direct X11 path, which keeps recently used small frames as server pixmaps, and
 * falls back to one SurfaceSpot widget per position. CoverWatch listens for X visibility events
 * that Qt does not pass on. KeyPreviewFilter hands key presses in the form's window to OnKeyDown
 * before the focused widget sees them.
 */
#include "framework/form.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "framework/application.h"
#include "framework/guard.h"
#include "framework/qt_private.h"

namespace framework {

namespace {

// Letters and digits become their uppercase character codes, and F1 to F24 become consecutive
// codes from 112 (F3 gives 114). The keys listed below get keys:: constants.
int VirtualKey(const QKeyEvent* e) {
  int k = e->key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Tab:
      return keys::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return keys::Return;
    case Qt::Key_Shift:
      return keys::Shift;
    case Qt::Key_Control:
      return keys::Control;
    case Qt::Key_Alt:
      return keys::Alt;
    case Qt::Key_Escape:
      return keys::Escape;
    case Qt::Key_Space:
      return keys::Space;
    default:
      // Other keys keep only their low 16 bits, so Qt's special keys, numbered from 0x01000000,
      // lose the high part: Key_Left (0x01000012) becomes 0x12.
      return k & 0xFFFF;
  }
}

// A picture painted straight onto the window at one spot, above the
// controls. Each spot is a small widget of its own: an opaque picture
// repainted twenty times a second then costs one small copy, not a repaint of
// everything beneath it.
class SurfaceSpot : public QWidget {
 public:
  // Clicks pass through to the controls beneath, and nothing is erased before the picture paints.
  SurfaceSpot(QWidget* parent, int x, int y) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    move(x, y);
  }
  // Only the pointer is stored and paintEvent reads it, so the image must stay alive while this
  // spot shows it.
  void SetImage(const QImage* image) {
    // The same picture, unchanged since it was last painted, needs no paint.
    if (image == image_ && image->cacheKey() == paintedKey_) return;
    image_ = image;
    // With no alpha channel the picture covers the spot entirely, so Qt need not paint what lies
    // behind.
    setAttribute(Qt::WA_OpaquePaintEvent, !image->hasAlphaChannel());
    if (size() != image->size()) resize(image->size());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, *image_);
    // QImage gives a new cacheKey when its pixels change, so a later SetImage with the same
    // pointer but altered pixels still repaints.
    paintedKey_ = image_->cacheKey();
  }

 private:
  const QImage* image_ = nullptr;
  qint64 paintedKey_ = 0;
};

}  // namespace

// Declared ahead because CoverWatch keeps FormWidget pointers while FormWidget calls CoverWatch.
class FormWidget;

namespace {

// Qt tells a window that it was minimized or unmapped, but not that other
// windows cover it wholly; the X server says so when asked.
class CoverWatch : public QAbstractNativeEventFilter {
 public:
  static void Watch(FormWidget* widget, WId window);
  static void Unwatch(FormWidget* widget);
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

 private:
  // X window id to the widget that owns it; each widget has at most one entry.
  std::map<WId, FormWidget*> windows_;
  // The application the filter went into, so a new QCoreApplication gets the filter installed
  // again.
  QCoreApplication* installedIn_ = nullptr;
};

// One shared watcher for all forms, made on first use.
CoverWatch& Covers() {
  static CoverWatch watch;
  return watch;
}

}  // namespace

class FormWidget : public QWidget {
 public:
  // Closing a form does not quit Qt by itself; closeEvent ends the program only for the main form.
  explicit FormWidget(Form* form) : form_(form) { setAttribute(Qt::WA_QuitOnClose, false); }
  // Unwatched first so no visibility event reaches a destroyed widget. Server pixmaps and the GC
  // are freed only while the application, and with it the X connection, still exists.
  ~FormWidget() override {
    CoverWatch::Unwatch(this);
    if (direct_.gc && qGuiApp) {
      ForgetKept();
      xcb_free_gc(direct_.connection, direct_.gc);
    }
  }

  // On screen means shown, not minimized, not wholly covered, and Qt reports the native window as
  // exposed.
  bool OnScreen() const {
    const QWindow* w = windowHandle();
    return isVisible() && !isMinimized() && !covered_ && w && w->isExposed();
  }
  void SetCovered(bool covered) {
    covered_ = covered;
    ScreenMayHaveChanged();
  }
  // Ids start at 1 and only grow, so an id is never reused by the same widget.
  int Watch(std::function<void(bool)> fn) {
    watchers_[++lastWatchId_] = std::move(fn);
    return lastWatchId_;
  }
  void Unwatch(int id) { watchers_.erase(id); }
  // One spot per top-left position; a new spot is raised above the controls, and an existing one
  // only takes the new picture.
  void PutOnSurface(int x, int y, const QImage* image) {
    auto& spot = spots_[{x, y}];
    if (!spot) {
      spot = new SurfaceSpot(this, x, y);
      spot->SetImage(image);
      spot->show();
      spot->raise();
    } else {
      spot->SetImage(image);
    }
  }
  // Directly painted pixels exist only on the server, so their areas are handed back to Qt to
  // repaint.
  void ClearSurface() {
    for (auto& [pos, spot] : spots_) delete spot;
    spots_.clear();
    for (auto& [pos, size] : direct_.painted) update(QRect(QPoint(pos.first, pos.second), size));
    direct_.painted.clear();
  }
  void ClearSurfaceAt(int x, int y) {
    // Painted past the window: the window paints that area again.
    if (auto painted = direct_.painted.find({x, y}); painted != direct_.painted.end()) {
      update(QRect(QPoint(x, y), painted->second));
      direct_.painted.erase(painted);
    }
    auto it = spots_.find({x, y});
    if (it == spots_.end()) return;
    delete it->second;
    spots_.erase(it);
  }
  void PaintOnScreen(int x, int y, const QImage* image) {
    // A position that already has a spot stays on the spot path, so the two ways never paint the
    // same place.
    lastPaintDirect_ = !spots_.count({x, y}) && PaintDirect(x, y, *image);
    if (!lastPaintDirect_) PutOnSurface(x, y, image);
  }
  // True also when the direct path skipped painting because the window was off screen.
  bool LastPaintDirect() const { return lastPaintDirect_; }
  void SetColor(Color c) {
    color_ = ToQColor(c);
    hasColor_ = true;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), hasColor_ ? color_ : palette().window().color());
  }

  // Base handling runs first so visibility and window state are current. WinIdChange only hooks
  // the new native window, because its visibility comes later.
  bool event(QEvent* e) override {
    const bool handled = QWidget::event(e);
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::WindowStateChange:
        WatchWindow();
        ScreenMayHaveChanged();
        break;
      case QEvent::WinIdChange:
        WatchWindow();
        break;
      default:
        break;
    }
    return handled;
  }

  bool eventFilter(QObject* target, QEvent* e) override {
    // Looked at after the window has taken the expose in, so isExposed is current.
    if (target == watchedWindow_ && e->type() == QEvent::Expose)
      QMetaObject::invokeMethod(this, [this] { ScreenMayHaveChanged(); }, Qt::QueuedConnection);
    // Never swallows an event; the window still handles each one.
    return false;
  }

  // The close is always accepted. OnClose may destroy the form and this widget, so the guarded
  // pointer is checked before anything else is touched.
  void closeEvent(QCloseEvent* e) override {
    e->accept();
    QPointer<FormWidget> self(this);
    if (form_->OnClose) RunGuarded(form_->OnClose);
    if (self && Application::Instance() && Application::Instance()->MainForm() == form_) Application::Instance()->Terminate();
  }

 private:
  Form* form_;
  // Exposure is told to the window, not to the widget.
  void WatchWindow() {
    // Only a native window not hooked yet is hooked; its covered state is unknown, so it starts as
    // not covered.
    if (windowHandle() && windowHandle() != watchedWindow_) {
      watchedWindow_ = windowHandle();
      watchedWindow_->installEventFilter(this);
      covered_ = false;
      CoverWatch::Watch(this, watchedWindow_->winId());
    }
  }

  // Watchers hear only of changes, never the same state twice in a row.
  void ScreenMayHaveChanged() {
    const bool now = OnScreen();
    if (now == onScreen_) return;
    onScreen_ = now;
    // Copied: a watcher may stop watching from inside its call.
    auto watchers = watchers_;
    // Watchers removed by an earlier call in this round are skipped.
    for (auto& [id, fn] : watchers)
      if (watchers_.count(id)) fn(now);
  }

  // Straight to the X server: the window's visual must store a pixel as
  // 32 bits, red, green and blue in the low three bytes, least significant
  // byte first; the GC is made once per window.
  struct Direct {
    // Stays set after a failed set-up, so set-up is not tried again for this widget.
    bool failed = false;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    std::uint8_t depth = 0;
    // Scratch buffer of converted pixels, reused from paint to paint.
    std::vector<std::uint32_t> pixels;
    // Top-left position to size of every picture painted directly, so clearing can have Qt repaint
    // those areas.
    std::map<std::pair<int, int>, QSize> painted;
    // Pictures painted lately, kept on the server as well: an animation
    // shows the same few frames over and over, and a frame seen before is
    // then one small copy request instead of all its pixels again.
    struct Kept {
      int w = 0, h = 0;
      std::vector<std::uint32_t> pixels;
      xcb_pixmap_t pixmap = 0;
      // Value of uses at the picture's last paint; the smallest is replaced first.
      std::uint64_t lastUse = 0;
    };
    std::vector<Kept> kept;
    std::uint64_t uses = 0;
  };
  // Up to 32 pictures are kept, and only pictures of at most 4096 pixels (64×64, or 32×128) are
  // kept; larger ones are sent whole each time.
  static constexpr std::size_t kKeptPictures = 32;
  static constexpr std::size_t kKeptPixelsEach = 64 * 64;

  void ForgetKept() {
    for (auto& k : direct_.kept) xcb_free_pixmap(direct_.connection, k.pixmap);
    direct_.kept.clear();
  }

  // True at once when a GC exists for the current native window; otherwise checks the platform,
  // byte order, visual and pixmap format before making a GC.
  bool SetUpDirect() {
    Direct& d = direct_;
    if (d.failed) return false;
    const WId id = internalWinId();
    if (d.gc && d.window == id) return true;
    d.failed = true;  // until proven otherwise
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb") || !id) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    const auto window = static_cast<xcb_window_t>(id);
    // Each reply is a round trip to the server; replies are plain malloc'd memory, hence free.
    xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_visualid_t visual = attrs ? attrs->visual : 0;
    const std::uint8_t depth = geometry ? geometry->depth : 0;
    free(attrs);
    free(geometry);
    bool trueColor = false;
    // Looks through every screen and depth for the window's visual; it passes only as true colour
    // with red 0xFF0000, green 0xFF00 and blue 0xFF.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem && !trueColor; xcb_screen_next(&screens))
      for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem && !trueColor;
           xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
          const xcb_visualtype_t* v = visuals.data;
          if (v->visual_id != visual) continue;
          trueColor = v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
                      v->blue_mask == 0xFF;
          break;
        }
    bool format32 = false;
    // The format for the window's depth must use 32 bits per pixel and pad rows to 32 bits, so
    // rows of the buffer need no padding bytes.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
      if (formats.data->depth == depth) format32 = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    if (!trueColor || !format32) return false;
    // The window id changed: the old GC and pixmaps were made for the old window, so they go.
    if (d.gc) {
      ForgetKept();
      xcb_free_gc(d.connection, d.gc);
    }
    d.connection = c;
    d.window = window;
    d.depth = depth;
    d.gc = xcb_generate_id(c);
    // Graphics exposures off, so copies from the kept pixmaps cause no expose events.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, d.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    d.failed = false;
    return true;
  }

  // False sends the caller to the spot path; true means painted, or nothing to paint because the
  // window is off screen.
  bool PaintDirect(int x, int y, const QImage& image) {
    const bool known = image.format() == QImage::Format_BGR888 || image.format() == QImage::Format_RGB32;
    // Only these two formats are converted, and only without device pixel scaling, where image
    // pixels equal window pixels.
    if (!known || devicePixelRatio() != 1 || !SetUpDirect()) return false;
    Direct& d = direct_;
    const int w = image.width(), h = image.height();
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
    // One PutImage must fit the server's request limit, counted in 4-byte units, with 64 bytes
    // left for the header. With a limit of 65535 units (262140 bytes), 200×300 (240000 bytes)
    // passes and 300×300 (360000) does not.
    if (bytes + 64 > static_cast<std::size_t>(xcb_get_maximum_request_length(d.connection)) * 4) return false;
    // Nothing to see: the window is not on the screen now.
    if (!OnScreen()) return true;
    d.pixels.resize(static_cast<std::size_t>(w) * h);
    std::uint32_t* out = d.pixels.data();
    for (int row = 0; row < h; ++row) {
      const uchar* in = image.constScanLine(row);
      // RGB32 rows already hold 32-bit pixels, red, green and blue from high to low, so a row
      // copies whole.
      if (image.format() == QImage::Format_RGB32) {
        std::memcpy(out, in, static_cast<std::size_t>(w) * 4);
        out += w;
        continue;
      }
      // BGR888 stores blue, green, red bytes; blue goes to the low byte, so the bytes 0x10, 0x20,
      // 0x30 give 0x302010.
      for (int col = 0; col < w; ++col, in += 3) *out++ = in[0] | in[1] << 8 | in[2] << 16;
    }
    const auto put = [&](xcb_drawable_t target, int tx, int ty) {
      xcb_put_image(d.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target, d.gc, w, h, tx, ty, 0, d.depth,
                    static_cast<std::uint32_t>(bytes), reinterpret_cast<const std::uint8_t*>(d.pixels.data()));
    };
    // Pictures above the kept size go straight to the window and are not kept.
    if (d.pixels.size() > kKeptPixelsEach) {
      put(d.window, x, y);
    } else {
      Direct::Kept* kept = nullptr;
      // A kept picture matches only with the same size and identical pixels.
      for (auto& k : d.kept)
        if (k.w == w && k.h == h && std::memcmp(k.pixels.data(), d.pixels.data(), bytes) == 0) kept = &k;
      if (!kept) {
        // Below 32 a new slot is added; otherwise the least recently used slot's pixmap is freed
        // and the slot reused.
        if (d.kept.size() < kKeptPictures) {
          kept = &d.kept.emplace_back();
        } else {
          kept = &d.kept.front();
          for (auto& k : d.kept)
            if (k.lastUse < kept->lastUse) kept = &k;
          xcb_free_pixmap(d.connection, kept->pixmap);
        }
        kept->w = w;
        kept->h = h;
        kept->pixels = d.pixels;
        // A pixmap of the window's depth, filled once here; later paints of the same frame only
        // copy it.
        kept->pixmap = xcb_generate_id(d.connection);
        xcb_create_pixmap(d.connection, d.depth, kept->pixmap, d.window, static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h));
        put(kept->pixmap, 0, 0);
      }
      kept->lastUse = ++d.uses;
      // The counter grows with each paint, so this picture becomes the most recently used.
      xcb_copy_area(d.connection, kept->pixmap, d.window, d.gc, 0, 0, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    }
    // Sends the requests now instead of waiting for Qt's next flush.
    xcb_flush(d.connection);
    d.painted[{x, y}] = image.size();
    return true;
  }

  Direct direct_;
  bool lastPaintDirect_ = false;
  std::map<std::pair<int, int>, SurfaceSpot*> spots_;
  // Ordered by id, so watchers are called in the order they registered.
  std::map<int, std::function<void(bool)>> watchers_;
  int lastWatchId_ = 0;
  // Starts false, so the first time the window comes on screen the watchers hear true.
  bool onScreen_ = false;
  bool covered_ = false;
  QPointer<QWindow> watchedWindow_;
  QColor color_;
  bool hasColor_ = false;
};

namespace {

// Only on X11; elsewhere exposure alone decides OnScreen. Any earlier window of this widget is
// dropped before the new one is mapped.
void CoverWatch::Watch(FormWidget* widget, WId window) {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;  // exposure alone decides
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  auto& self = Covers();
  if (self.installedIn_ != QCoreApplication::instance()) {
    QCoreApplication::instance()->installNativeEventFilter(&self);
    self.installedIn_ = QCoreApplication::instance();
  }
  Unwatch(widget);
  self.windows_[window] = widget;
  // Added to the events the toolkit already asked for, not in place of them.
  const auto id = static_cast<xcb_window_t>(window);
  xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
  // Without the attributes the window stays mapped but gets no visibility events.
  if (!attrs) return;
  const uint32_t mask = attrs->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  free(attrs);
  xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
}

// Removes every entry that points at the widget.
void CoverWatch::Unwatch(FormWidget* widget) {
  auto& windows = Covers().windows_;
  for (auto it = windows.begin(); it != windows.end();)
    it = it->second == widget ? windows.erase(it) : std::next(it);
}

bool CoverWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The high bit marks events another client sent; masking it lets those match as well.
  if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY) return false;
  auto* visibility = reinterpret_cast<xcb_visibility_notify_event_t*>(event);
  auto it = windows_.find(visibility->window);
  // Partly covered and uncovered both count as not covered.
  if (it != windows_.end()) it->second->SetCovered(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
  return false;
}

// Installed on the whole application, so it sees key presses for every widget, but it acts only
// for its own form's window.
class KeyPreviewFilter : public QObject {
 public:
  KeyPreviewFilter(Form* form, QWidget* window) : QObject(window), form_(form), window_(window) {}
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(target);
    if (!w || w->window() != window_ || !form_->OnKeyDown) return false;
    // A key press travels up from the focused widget; handle it where it starts.
    QWidget* first = QApplication::focusWidget();
    // With no focused widget in this window, the press starts at the window itself.
    if (!first || first->window() != window_) first = window_;
    if (target != first) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    ShiftState s;
    s.shift = e->modifiers() & Qt::ShiftModifier;
    s.alt = e->modifiers() & Qt::AltModifier;
    s.ctrl = e->modifiers() & Qt::ControlModifier;
    int key = VirtualKey(e);
    RunGuarded([&] { form_->OnKeyDown(key, s); });
    // Returns false, so the key still reaches the focused widget afterwards.
    return false;
  }

 private:
  Form* form_;
  QWidget* window_;
};
}  // namespace

struct Form::Impl {
  FormWidget* widget = nullptr;
  KeyPreviewFilter* keyFilter = nullptr;
};

// A form has no parent container; its window widget is made first and then attached.
Form::Form(std::string name) : Container(nullptr, std::move(name)), impl_(std::make_unique<Impl>()) {
  impl_->widget = new FormWidget(this);
  Attach(impl_->widget);
}

// The key filter comes off the application before it goes; timers go next, then controls in
// reverse order of adoption.
Form::~Form() {
  if (impl_->keyFilter) qApp->removeEventFilter(impl_->keyFilter);
  timers_.clear();
  while (!controls_.empty()) controls_.pop_back();
}

void Form::SetCaption(const std::string& caption) { impl_->widget->setWindowTitle(ToQString(caption)); }
std::string Form::Caption() const { return FromQString(impl_->widget->windowTitle()); }

// Qt hides a shown window when its flags change, so the form needs showing again after this.
void Form::SetBorderless(bool borderless) { impl_->widget->setWindowFlag(Qt::FramelessWindowHint, borderless); }

// Fixed size, so the user cannot resize the window.
void Form::SetClientSize(int width, int height) { impl_->widget->setFixedSize(width, height); }
void Form::SetPosition(int left, int top) { impl_->widget->move(left, top); }

void Form::DragFrom(Point screen) {
  // The position that SetPosition sets: that of the frame, where there is one.
  dragWindow_ = {impl_->widget->pos().x(), impl_->widget->pos().y()};
  dragScreen_ = screen;
}

// With the window at (100, 50) when the drag began at screen (300, 200), the mouse at (310, 195)
// moves it to (110, 45).
void Form::DragTo(Point screen) {
  SetPosition(dragWindow_.x + screen.x - dragScreen_.x, dragWindow_.y + screen.y - dragScreen_.y);
}
void Form::SetStayOnTop(bool onTop) { impl_->widget->setWindowFlag(Qt::WindowStaysOnTopHint, onTop); }

void Form::SetBorderIcons(bool minimize, bool maximize) {
  auto* w = impl_->widget;
  // Customised, so only the buttons asked for appear; the title, system menu and close button are
  // always on.
  w->setWindowFlag(Qt::CustomizeWindowHint, true);
  w->setWindowFlag(Qt::WindowTitleHint, true);
  w->setWindowFlag(Qt::WindowSystemMenuHint, true);
  w->setWindowFlag(Qt::WindowCloseButtonHint, true);
  w->setWindowFlag(Qt::WindowMinimizeButtonHint, minimize);
  w->setWindowFlag(Qt::WindowMaximizeButtonHint, maximize);
}

// The mask follows the current size; a later resize keeps the old mask. Ellipse 20 by 20 gives
// corners of radius 10.
void Form::SetRoundedRegion(int ellipseWidth, int ellipseHeight) {
  auto* w = impl_->widget;
  QBitmap mask(w->size());
  mask.fill(Qt::color0);
  QPainter p(&mask);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::color1);
  p.drawRoundedRect(QRect(QPoint(0, 0), w->size()), ellipseWidth / 2.0, ellipseHeight / 2.0);
  p.end();
  w->setMask(mask);
}

void Form::SetColor(Color color) { impl_->widget->SetColor(color); }

// Changes only the minimized bit and keeps the rest of the state, such as maximized.
void Form::SetWindowState(WindowState state) {
  auto* w = impl_->widget;
  if (state == WindowState::Minimized)
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
  else
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

WindowState Form::GetWindowState() const {
  return impl_->widget->windowState() & Qt::WindowMinimized ? WindowState::Minimized : WindowState::Normal;
}

void Form::Activate() {
  auto* w = impl_->widget;
  w->show();
  w->raise();
  w->activateWindow();
}

// Goes through closeEvent, so OnClose runs and closing the main form ends the program.
void Form::Close() { impl_->widget->close(); }

// Turning it on twice adds no second filter; turning it off removes and deletes the one filter.
void Form::SetKeyPreview(bool preview) {
  if (preview && !impl_->keyFilter) {
    impl_->keyFilter = new KeyPreviewFilter(this, impl_->widget);
    qApp->installEventFilter(impl_->keyFilter);
  } else if (!preview && impl_->keyFilter) {
    qApp->removeEventFilter(impl_->keyFilter);
    delete impl_->keyFilter;
    impl_->keyFilter = nullptr;
  }
}

// Always the spot path; the picture must outlive its spot.
void Form::DrawOnSurface(int x, int y, const Picture* picture) {
  impl_->widget->PutOnSurface(x, y, &picture->impl().image);
}

void Form::PaintOnScreen(int x, int y, const Picture* picture) {
  impl_->widget->PaintOnScreen(x, y, &picture->impl().image);
}
bool Form::PaintedOnScreen() const { return impl_->widget->LastPaintDirect(); }

void Form::ClearSurface() { impl_->widget->ClearSurface(); }
void Form::ClearSurfaceAt(int x, int y) { impl_->widget->ClearSurfaceAt(x, y); }

bool Form::OnScreen() const { return impl_->widget->OnScreen(); }
int Form::WatchScreen(std::function<void(bool)> fn) { return impl_->widget->Watch(std::move(fn)); }
void Form::UnwatchScreen(int id) { impl_->widget->Unwatch(id); }

// Asking Qt for the window id makes a native window if there is none yet.
unsigned long Form::NativeId() { return static_cast<unsigned long>(impl_->widget->winId()); }

// The form owns the timer; the pointer stays valid until the form is destroyed.
Timer* Form::MakeTimer(std::string name, int intervalMs, bool enabled) {
  timers_.push_back(std::make_unique<Timer>(std::move(name), intervalMs, enabled));
  return timers_.back().get();
}

void Form::Adopt(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }

// The first control with that name, or nullptr when none has it.
Control* Form::FindControl(const std::string& name) const {
  for (auto& c : controls_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

}  // namespace framework
