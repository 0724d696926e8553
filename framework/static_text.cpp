/*
 * Draws StaticText with a private widget that reads caption, background and font straight from it
 * through friendship; each setter stores its value and asks for a repaint with update.
 */
#include "framework/static_text.h"

#include <QPainter>
#include <QWidget>

#include "framework/qt_private.h"

namespace framework {

class StaticTextWidget : public QWidget {
 public:
  explicit StaticTextWidget(StaticText* text) : text_(text) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(text_->color_));
    p.setFont(ToQFont(text_->font_));
    p.setPen(ToQColor(text_->font_.color));
    // Fills the background first, then draws one left-aligned, vertically centred line, inset 2
    // pixels from each side.
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               ToQString(text_->caption_));
  }

 private:
  StaticText* text_;
};

StaticText::StaticText(Container* parent, std::string name, const std::string& caption)
    : Control(parent, std::move(name)), caption_(caption) {
  Attach(new StaticTextWidget(this));
}

void StaticText::SetCaption(const std::string& caption) {
  caption_ = caption;
  Widget()->update();
}

void StaticText::SetColor(Color background) {
  color_ = background;
  Widget()->update();
}

void StaticText::SetFont(const Font& font) {
  font_ = font;
  Widget()->update();
}

}  // namespace framework
