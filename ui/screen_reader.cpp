// SPDX-License-Identifier: MIT
#include "ui/screen_reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include "ui/access_key.h"

namespace pelorin::ui {
namespace {

// The menu or menu bar that shows the action, or null.
QWidget* OwnerOf(const QAction* action) {
  // An association alone is not enough: the widget must also list the action among its own. The
  // first match wins when several menus share one action.
  for (QObject* object : action->associatedObjects()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if ((qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) &&
        widget->actions().contains(const_cast<QAction*>(action)))
      return widget;
  }
  return nullptr;
}

// A command can be chosen only while it and every menu leading to it are
// enabled: a disabled menu bar entry keeps its commands out of reach.
bool Reachable(const QAction* action) {
  // Climbs from the command to the entry of the menu holding it, and so on. For a command in a
  // menu of the menu bar, step 0 checks the command and step 1 the menu's entry; the bar is no
  // QMenu, so the walk ends there with true. The limit of 8 keeps a menu nested in itself from
  // looping forever.
  for (int depth = 0; action && depth < 8; ++depth) {
    if (!action->isEnabled()) return false;
    auto* menu = qobject_cast<QMenu*>(OwnerOf(action));
    action = menu ? menu->menuAction() : nullptr;
  }
  return true;
}

// A menu entry or command as the reader sees it: named by its caption
// without the access-key markup, pressed (or opened) through its action.
class MenuCommandAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  MenuCommandAccessible(QWidget* owner, QAction* action) : owner_(owner), action_(action) {}

  // Turns false once the owner or the action is destroyed. Methods such as role() and rect()
  // dereference both pointers, so they need a valid interface.
  bool isValid() const override { return owner_ && action_; }
  QObject* object() const override { return action_; }
  QWindow* window() const override {
    if (!owner_) return nullptr;
    // An open popup menu has a native window of its own; a menu bar usually has none and answers
    // with that of its top-level window.
    if (QWindow* own = owner_->windowHandle()) return own;
    return owner_->window()->windowHandle();
  }

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(owner_);
  }
  // An entry that opens a menu has that menu as its single child; a plain command is a leaf.
  int childCount() const override { return action_->menu() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu())
                                         : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Compares the objects behind the interfaces, not the interface pointers.
    return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* menu = child(0);
    return menu && menu->rect().contains(x, y) ? menu : nullptr;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return WithoutAccessKey(action_->text());
    if (t != QAccessible::Accelerator) return {};
    // A real shortcut wins over the access key in the caption.
    if (!action_->shortcut().isEmpty())
      return action_->shortcut().toString(QKeySequence::NativeText);
    // For "ヘルプ(&H)" this gives "Alt+H" in the menu bar and "H" inside a menu.
    const QChar key = AccessKeyOf(action_->text());
    if (key.isNull()) return {};
    // In the menu bar the key goes with Alt; in an open menu, alone.
    return qobject_cast<QMenuBar*>(owner_) ? QStringLiteral("Alt+") + key.toUpper()
                                           : QString(key.toUpper());
  }
  void setText(QAccessible::Text, const QString&) override {}

  QAccessible::Role role() const override {
    return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    // A command in a closed menu counts as invisible, because its owner is not showing.
    if (!owner_->isVisible() || !action_->isVisible()) s.invisible = true;
    // An action never holds the keyboard focus itself, so the entry its owner highlights is
    // reported as the focused one.
    QAction* active = nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(owner_)) active = bar->activeAction();
    if (auto* menu = qobject_cast<QMenu*>(owner_)) active = menu->activeAction();
    s.focused = active == action_;
    s.disabled = action_->isSeparator() || !Reachable(action_);
    s.checked = action_->isChecked();
    return s;
  }

  QRect rect() const override {
    // The owner gives the geometry in its own coordinates, while a reader expects the screen's: an
    // entry at (10, 0) in a bar at (100, 50) is reported at (110, 50).
    QRect r;
    if (auto* bar = qobject_cast<QMenuBar*>(owner_)) r = bar->actionGeometry(action_);
    if (auto* menu = qobject_cast<QMenu*>(owner_)) r = menu->actionGeometry(action_);
    return r.translated(owner_->mapToGlobal(QPoint(0, 0)));
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast must come before the conversion to void*: the action interface is the second base,
    // so its address can differ from that of this object.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override {
    if (action_->isSeparator()) return {};
    return {action_->menu() ? showMenuAction() : pressAction()};
  }
  void doAction(const QString& name) override {
    // Checked again at the moment of the request, as the state the reader last saw may be out of
    // date.
    if (!Reachable(action_)) return;
    if (name == pressAction() && !action_->menu()) {
      action_->trigger();
      return;
    }
    if (name != showMenuAction() || !action_->menu()) return;
    // The show-menu action works as a toggle: on an open menu it closes it.
    if (action_->menu()->isVisible()) {
      action_->menu()->hide();
    } else if (auto* bar = qobject_cast<QMenuBar*>(owner_)) {
      bar->setActiveAction(action_);
    } else if (auto* menu = qobject_cast<QMenu*>(owner_)) {
      menu->setActiveAction(action_);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Neither object is owned here. Either may be destroyed while Qt still holds this interface, and
  // a QPointer then becomes null instead of dangling.
  QPointer<QWidget> owner_;
  QPointer<QAction> action_;
};

// The cast in state() relies on the constructor accepting nothing but a ScreenLabel.
class ScreenLabelAccessible : public QAccessibleWidget {
 public:
  explicit ScreenLabelAccessible(ScreenLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Only adds the flag, so a label hidden as a widget stays invisible even when it has text.
    if (!static_cast<const ScreenLabel*>(widget())->ShowsText()) s.invisible = true;
    return s;
  }
};

// Qt asks with the object's class name and then those of its base classes; null leaves the object
// to other factories. Qt takes ownership of the interface returned.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("QAction")) {
    auto* action = static_cast<QAction*>(object);
    // An action shown in no menu or menu bar gets no interface from here.
    QWidget* owner = OwnerOf(action);
    return owner ? new MenuCommandAccessible(owner, action) : nullptr;
  }
  // The name comes from the meta-object because it includes the namespace, which a bare class name
  // would miss.
  if (className == QLatin1String(ScreenLabel::staticMetaObject.className()))
    return new ScreenLabelAccessible(static_cast<ScreenLabel*>(object));
  if (className == QLatin1String(StatusLine::staticMetaObject.className()))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
  if (className == QLatin1String(Notification::staticMetaObject.className()))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
  return nullptr;
}

}  // namespace

void InstallScreenReaderSupport() {
  // The initializer of a local static runs once, so later calls skip the installation.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

namespace {

struct VerdictSpeech {
  char16_t mark;
  const char16_t* word;
  const char16_t* meaning;
};

// Both functions below read this table. A mark must fit one UTF-16 unit, since it is compared with
// a single QChar.
constexpr VerdictSpeech kVerdictSpeech[] = {
    {u'○', u"まる", u"ぴったり"}, {u'△', u"さんかく", u"おしい"}, {u'×', u"ばつ", u"はずれ"}};

}  // namespace

// Works unit by unit, so "1○" becomes "1まる", and surrogate pairs pass through intact.
QString SpokenVerdict(const QString& text) {
  QString said;
  for (const QChar c : text) {
    const VerdictSpeech* speech = nullptr;
    for (const VerdictSpeech& s : kVerdictSpeech)
      if (c == QChar(s.mark)) speech = &s;
    if (speech) {
      said += QString::fromUtf16(speech->word);
    } else {
      said += c;
    }
  }
  return said;
}

QString VerdictMeaning(const QString& mark) {
  // The whole string must be the mark: "○○" or an empty string finds no meaning.
  for (const VerdictSpeech& s : kVerdictSpeech)
    if (mark == QString(QChar(s.mark))) return QString::fromUtf16(s.meaning);
  return {};
}

namespace {

// Half-width or full-width, as a Japanese caption may have either.
bool OpensParentheses(QChar c) { return c == u'(' || c == u'\uFF08'; }
bool ClosesParentheses(QChar c) { return c == u')' || c == u'\uFF09'; }

}  // namespace

QString WithoutAccessKey(const QString& caption) {
  AccessKeyMarkup markup = ReadAccessKeyMarkup(caption);
  QString& text = markup.shown;
  // From the last key back, so that the places of those before it hold.
  for (auto at = markup.marked.crbegin(); at != markup.marked.crend(); ++at) {
    // "ヘルプ(&H)" is shown as "ヘルプ(H)" with its key at 4, so three units go from 3 and "ヘルプ"
    // remains. The bounds come first because a key may be the first or last character, as in
    // "&File", which keeps its F.
    if (*at > 0 && *at + 1 < text.size() && OpensParentheses(text[*at - 1]) &&
        ClosesParentheses(text[*at + 1]))
      text.remove(*at - 1, 3);
  }
  return text;
}

void ScreenLabel::SetShownText(const QString& text) {
  // Must be read before setText() replaces the text. Going from "" to " " sends no event, from ""
  // to "3" a show event; a hidden label sends none.
  const bool showed = ShowsText();
  setText(text);
  if (ShowsText() == showed || !isVisible()) return;
  QAccessibleEvent event(this, ShowsText() ? QAccessible::ObjectShow : QAccessible::ObjectHide);
  QAccessible::updateAccessibility(&event);
}

Notification::Notification(const QString& sentence, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Notification"));
  setGeometry(0, 0, 0, 0);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Named before it is ever shown, so the show event already finds the sentence.
  setAccessibleName(sentence);
}

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Announcer"));
  setGeometry(0, 0, 0, 0);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // This name stays fixed; the sentences are the names of the child notifications.
  setAccessibleName(QStringLiteral("お知らせ"));
  setAccessibleDescription(QStringLiteral("画面の読み上げに伝える、ゲームの進み具合"));
}

Notification* Announcer::Last() const {
  // Direct children come in the order they were added, so the last is the newest.
  const QList<Notification*> shown =
      findChildren<Notification*>(QString(), Qt::FindDirectChildrenOnly);
  return shown.isEmpty() ? nullptr : shown.last();
}

void Announcer::Say(const QString& sentence) {
  // Enough for a reader that is a few sentences behind.
  constexpr qsizetype kKept = 4;
  QList<Notification*> shown = findChildren<Notification*>(QString(), Qt::FindDirectChildrenOnly);
  // Hidden before the new one shows, so that two sentences are not showing together.
  if (!shown.isEmpty()) shown.last()->hide();
  // The limit includes the notification about to be made: with four present the oldest goes,
  // leaving three and the new one. Deleting a child leaves this copied list unchanged, so the
  // indices hold.
  for (qsizetype i = 0; i + kKept <= shown.size(); ++i) delete shown[i];
  (new Notification(sentence, this))->show();
  ++said_;
}

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatusLine"));
  setGeometry(0, 0, 0, 0);
  // Tab reaches it but a click does not.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Unlike a Notification, this one widget is renamed for each new line.
void StatusLine::SetLine(const QString& line) { setAccessibleName(line); }

}  // namespace pelorin::ui
