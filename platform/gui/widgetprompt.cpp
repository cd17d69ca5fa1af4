/*
 * Shows message boxes, file and folder pickers, a text prompt and a colour picker over whichever
 * window should own them. Ask and Choose build a box through NewMessageBox, add buttons named for
 * scripts and tests, and run it through Run, which copes with the box being deleted while it is
 * open. QtFileFilter turns a "description|patterns|…" filter into Qt's ";;" form. ColourFromBgr
 * and BgrFromRgb convert between the forms' BGR integers and Qt's ARGB values.
 */
#include "platform/gui/widgetprompt.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/buttonkeys.h"
#include "platform/gui/form.h"

namespace plat {

namespace {

// The modal widget comes first, so a box opened from a dialog stacks over that dialog and not over
// the window beneath it.
QWidget* Owner() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = QApplication::activeWindow();
  // Between two screens no window is active: the box goes over the
  // default owner when the program names one.
  if (!w) w = DefaultOwner();
  return w;
}

QMessageBox::Icon ToQt(Icon icon) {
  switch (icon) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

// Every set holds at least one button, and Ask makes the first one the default; any value not
// listed falls back to Ok alone.
std::vector<std::pair<QMessageBox::StandardButton, Answer>> ButtonSet(Buttons b) {
  using M = QMessageBox;
  switch (b) {
    case Buttons::Ok: return {{M::Ok, Answer::Ok}};
    case Buttons::OkCancel: return {{M::Ok, Answer::Ok}, {M::Cancel, Answer::Cancel}};
    case Buttons::YesNo: return {{M::Yes, Answer::Yes}, {M::No, Answer::No}};
    case Buttons::YesNoCancel:
      return {{M::Yes, Answer::Yes}, {M::No, Answer::No}, {M::Cancel, Answer::Cancel}};
    case Buttons::RetryCancel: return {{M::Retry, Answer::Retry}, {M::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
      return {{M::Abort, Answer::Abort}, {M::Retry, Answer::Retry}, {M::Ignore, Answer::Ignore}};
  }
  return {{M::Ok, Answer::Ok}};
}

// The buttons' object names: scripts and tests find them by these, whatever
// language Qt's texts are in.
const char* AnswerName(Answer a) {
  switch (a) {
    case Answer::Ok: return "Ok";
    case Answer::Cancel: return "Cancel";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    case Answer::Retry: return "Retry";
    case Answer::Abort: return "Abort";
    case Answer::Ignore: return "Ignore";
  }
  return "";
}

// What closing the box (Escape, the title bar) answers: the cancelling
// button of the set, else the only one, else nothing.
Answer EscapeAnswer(Buttons b) {
  switch (b) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel: return Answer::Cancel;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Ignore;
  }
  return Answer::Cancel;
}

// Runs the box's loop; the button clicked, none when it was closed without
// a click. Its owner keeps it until it is answered (Form); should it go all
// the same (the program's end), it is not touched again nor deleted twice.
QAbstractButton* Run(std::unique_ptr<QMessageBox>& box) {
  // If the box is deleted during exec, the QPointer becomes null; releasing the unique_ptr then
  // keeps it from deleting the box a second time.
  const QPointer<QMessageBox> alive(box.get());
  box->exec();
  if (!alive) {
    (void)box.release();
    return nullptr;
  }
  return box->clickedButton();
}

}  // namespace

// The caller owns the returned box, which has no buttons yet; plain text format shows any markup
// in the text as it is.
QMessageBox* NewMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* owner) {
  auto* box = new QMessageBox(icon, BoxTitle(title), text, QMessageBox::NoButton, owner);
  box->setTextFormat(Qt::PlainText);
  box->setObjectName(QStringLiteral("MessageBox"));
  return box;
}

Answer WidgetPrompt::Ask(const QString& text, const QString& title, Buttons buttons, Icon icon) {
  std::unique_ptr<QMessageBox> owned(NewMessageBox(ToQt(icon), title, text, Owner()));
  QMessageBox& box = *owned;
  const auto set = ButtonSet(buttons);
  std::vector<std::pair<QAbstractButton*, Answer>> made;
  for (const auto& [standard, answer] : set) {
    QPushButton* b = box.addButton(standard);
    b->setObjectName(QString::fromLatin1(AnswerName(answer)));
    made.emplace_back(b, answer);
    // For YesNo the escape button is No, so Escape or the title bar's close answers No, as a click
    // on No would.
    if (answer == EscapeAnswer(buttons)) box.setEscapeButton(b);
  }
  // Never empty, since every ButtonSet result has an entry.
  box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
  PlainKeysPressButtons(&box);
  QAbstractButton* clicked = Run(owned);
  for (const auto& [b, answer] : made)
    if (b == clicked) return answer;
  return EscapeAnswer(buttons);  // closed without a click (program end hides it)
}

// For example, "Parts (*.wma)|*.wma;*.WAV" gives "Parts (*.wma *.WMA *.WAV *.wav)". A filter
// without '|' is passed through unchanged, and a trailing description with no pattern part is
// dropped by the i + 1 bound.
QString QtFileFilter(const QString& filter) {
  if (!filter.contains('|')) return filter;
  const QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QString p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      p = p.trimmed();
      // Turned into "*" so that the pattern matches every name.
      if (p == "*.*") p = "*";
      if (!patterns.contains(p)) patterns << p;
      // Both letter cases are added so a pattern matches either case where name matching is
      // case-sensitive; duplicates are skipped, so "*" is listed once.
      if (p.toUpper() != p && !patterns.contains(p.toUpper())) patterns << p.toUpper();
      if (p.toLower() != p && !patterns.contains(p.toLower())) patterns << p.toLower();
    }
    QString desc = parts[i].trimmed();
    // A description that already shows its patterns would show them twice.
    desc.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
    out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(' '));
  }
  return out.join(QStringLiteral(";;"));
}

QString WidgetPrompt::OpenFile(const QString& title, const QString& folder, const QString& filter) {
  return QFileDialog::getOpenFileName(Owner(), BoxTitle(title), folder, QtFileFilter(filter));
}

QString WidgetPrompt::PickFolder(const QString& title, const QString& folder) {
  return QFileDialog::getExistingDirectory(Owner(), BoxTitle(title), folder);
}

int WidgetPrompt::Choose(const QString& text, const QString& title, const QStringList& choices, Icon icon) {
  std::unique_ptr<QMessageBox> owned(NewMessageBox(ToQt(icon), title, text, Owner()));
  QMessageBox& box = *owned;
  QList<QAbstractButton*> made;
  for (int i = 0; i < choices.size(); ++i) {
    QPushButton* b = box.addButton(choices[i], QMessageBox::ActionRole);
    b->setObjectName(QStringLiteral("Choice%1").arg(i));
    made << b;
  }
  // With no choices there is no default button, and closing the box is the only answer.
  if (!made.isEmpty()) box.setDefaultButton(static_cast<QPushButton*>(made.front()));
  PlainKeysPressButtons(&box);
  // Closing without a click gives nullptr, and indexOf then returns -1.
  return int(made.indexOf(Run(owned)));
}

// Example: 0x0000FF (red in BGR order) gives r = 0xFF, g = b = 0, so the result is 0xFFFF0000. An
// out-of-range value sets ok to false but is still masked to its low 24 bits, and alpha is always
// opaque.
unsigned ColourFromBgr(int bgr, bool* ok) {
  if (ok) *ok = bgr >= 0 && bgr <= 0xFFFFFF;
  const unsigned v = static_cast<unsigned>(bgr) & 0xFFFFFFu;
  const unsigned r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Alpha is dropped, so the result lies in 0…0xFFFFFF. For in-range values it inverts
// ColourFromBgr.
int BgrFromRgb(unsigned argb) {
  const unsigned r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return static_cast<int>(r | (g << 8) | (b << 16));
}

QString WidgetPrompt::InputText(const QString& text, const QString& title, const QString& initial) {
  bool ok = false;
  const QString answer = QInputDialog::getText(Owner(), BoxTitle(title), text, QLineEdit::Normal, initial, &ok);
  // A cancelled prompt gives the same empty string as an empty entry.
  return ok ? answer : QString();
}

int WidgetPrompt::PickColour(int initial) {
  const QColor c = QColorDialog::getColor(QColor::fromRgb(ColourFromBgr(initial)), Owner());
  // -1 on cancel can never be confused with a colour, because BgrFromRgb never returns a negative
  // value.
  return c.isValid() ? BgrFromRgb(c.rgb()) : -1;
}

}  // namespace plat
