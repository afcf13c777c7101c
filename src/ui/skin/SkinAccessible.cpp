/*
 * Supplies Qt accessibility interfaces for the kit's controls through one factory, installed once.
 * KitFactory matches the class name Qt asks about to an interface that reports the control's role,
 * state, name and actions. The names these interfaces give for non-window widgets come from
 * NameOf, which reads the texts at query time, so a language switch needs no re-registration.
 * Plain widgets join through the role property, and press or toggle actions are queued rather than
 * run inside the request.
 */
#include "ui/skin/SkinAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/UiText.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCellStrip.h"
#include "ui/skin/SkinCellStripAccessible.h"
#include "ui/skin/SkinCheckBox.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinListAccessible.h"
#include "ui/skin/SkinListCtrl.h"
#include "ui/skin/SkinSlider.h"

namespace {
// Dynamic properties on the widgets: the language text id used as the last-resort name, and the
// role of a plain widget.
constexpr const char* kNameIdProperty = "velmoraAccessibleNameId";
constexpr const char* kRoleProperty = "velmoraAccessibleRole";

// Presses run after the caller's request returns: a press may open a modal window, and a screen
// reader or automation tool waits for the answer to its request.
template <typename Widget>
void PressLater(Widget* pWidget, void (Widget::*pfnPress)()) {
  // Queued, so the call runs from the event loop after doAction has returned.
  QMetaObject::invokeMethod(pWidget, pfnPress, Qt::QueuedConnection);
}

class CButtonAccessible final : public QAccessibleWidget {
 public:
  explicit CButtonAccessible(CSkinButton* pButton) : QAccessibleWidget(pButton, QAccessible::Button) {}

  QAccessible::Role role() const override {
    // A button acting as a tab reports the page-tab role, and its state below adds selectable and
    // selected.
    return Button()->IsTab() ? QAccessible::PageTab : QAccessible::Button;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return SkinAccessible::NameOf(*widget(), Button()->Caption());
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = Button()->isDown();
    if (Button()->isCheckable()) {
      state.checkable = true;
      state.checked = Button()->isChecked();
    }
    if (Button()->IsTab()) {
      state.selectable = true;
      state.selected = Button()->IsSelectedTab();
    }
    return state;
  }
  QStringList actionNames() const override {
    // Toggle comes first for a checkable button, press for any other, followed by the base
    // widget's actions.
    return QStringList(Button()->isCheckable() ? toggleAction() : pressAction()) +
           QAccessibleWidget::actionNames();
  }
  void doAction(const QString& szAction) override {
    // Press and toggle both click the button, whichever of them was listed; other actions go to
    // the base class.
    if (szAction != pressAction() && szAction != toggleAction()) return QAccessibleWidget::doAction(szAction);
    if (Button()->isEnabled()) PressLater<QAbstractButton>(Button(), &QAbstractButton::click);
  }

 private:
  CSkinButton* Button() const { return static_cast<CSkinButton*>(widget()); }
};

class CCheckBoxAccessible final : public QAccessibleWidget {
 public:
  explicit CCheckBoxAccessible(CSkinCheckBox* pBox) : QAccessibleWidget(pBox, QAccessible::CheckBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return SkinAccessible::NameOf(*widget(), Box()->Text());
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Box()->GetCheck();
    return state;
  }
  QStringList actionNames() const override {
    return QStringList(toggleAction()) + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& szAction) override {
    if (szAction != toggleAction() && szAction != pressAction()) return QAccessibleWidget::doAction(szAction);
    if (Box()->isEnabled()) PressLater(Box(), &CSkinCheckBox::Click);
  }

 private:
  CSkinCheckBox* Box() const { return static_cast<CSkinCheckBox*>(widget()); }
};

class CLabelAccessible final : public QAccessibleWidget {
 public:
  explicit CLabelAccessible(CSkinLabel* pLabel) : QAccessibleWidget(pLabel, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return SkinAccessible::NameOf(*widget(), Label()->AccessibleText());
    return QAccessibleWidget::text(t);
  }

 private:
  CSkinLabel* Label() const { return static_cast<CSkinLabel*>(widget()); }
};

class CSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit CSliderAccessible(CSkinSlider* pSlider) : QAccessibleWidget(pSlider, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    // Hands out the value interface so tools can read and set the position; other interface types
    // go to the base class.
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return SkinAccessible::NameOf(*widget(), QString());
    if (t == QAccessible::Value) return QString::number(Slider()->GetPos());
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return Slider()->GetPos(); }
  void setCurrentValue(const QVariant& value) override { Slider()->SetPosByUser(value.toInt()); }
  QVariant maximumValue() const override { return Slider()->GetMax(); }
  QVariant minimumValue() const override { return Slider()->GetMin(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  CSkinSlider* Slider() const { return static_cast<CSkinSlider*>(widget()); }
};

class CNamedAccessible final : public QAccessibleWidget {
 public:
  CNamedAccessible(QWidget* pWidget, QAccessible::Role enRole) : QAccessibleWidget(pWidget, enRole) {}

  QString text(QAccessible::Text t) const override {
    // A top-level window keeps Qt's own name, its window title. Inner widgets use the kit's name
    // rule with no visible text.
    if (t == QAccessible::Name && !widget()->isWindow()) return SkinAccessible::NameOf(*widget(), QString());
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* KitFactory(const QString& szClass, QObject* pObject) {
  // Only widgets get a kit interface; any other object is left to Qt.
  if (pObject == nullptr || !pObject->isWidgetType()) return nullptr;
  auto* pWidget = static_cast<QWidget*>(pObject);
  // Qt asks again with each base class name up the meta-object chain, so a subclass of CDlgBasic
  // without its own entry reaches the CDlgBasic case.
  if (szClass == QLatin1String("CSkinButton"))
    return new CButtonAccessible(static_cast<CSkinButton*>(pWidget));
  if (szClass == QLatin1String("CSkinCheckBox"))
    return new CCheckBoxAccessible(static_cast<CSkinCheckBox*>(pWidget));
  if (szClass == QLatin1String("CSkinLabel")) return new CLabelAccessible(static_cast<CSkinLabel*>(pWidget));
  if (szClass == QLatin1String("CSkinSlider"))
    return new CSliderAccessible(static_cast<CSkinSlider*>(pWidget));
  if (szClass == QLatin1String("CSkinListCtrl"))
    return new CSkinListAccessible(static_cast<CSkinListCtrl*>(pWidget));
  if (szClass == QLatin1String("CSkinCellStrip"))
    return new CSkinCellStripAccessible(static_cast<CSkinCellStrip*>(pWidget));
  if (szClass == QLatin1String("CSkinScrollBar"))
    return new CNamedAccessible(pWidget, QAccessible::ScrollBar);
  if (szClass == QLatin1String("CBalloonTip")) return new CNamedAccessible(pWidget, QAccessible::ToolTip);
  if (szClass == QLatin1String("CDlgMessageBox"))
    return new CNamedAccessible(pWidget, QAccessible::AlertMessage);
  if (szClass == QLatin1String("CDlgBasic"))
    return new CNamedAccessible(pWidget, pWidget->isWindow() ? QAccessible::Dialog : QAccessible::Pane);
  const QVariant role = pWidget->property(kRoleProperty);
  // Plain widgets reach this only through the QWidget class name and only with a role from
  // SetAccessibleRole; the stored int is turned back into the role.
  if (szClass == QLatin1String("QWidget") && role.isValid())
    return new CNamedAccessible(pWidget, QAccessible::Role(role.toInt()));
  return nullptr;
}
}  // namespace

namespace SkinAccessible {
void Install() {
  // A function-local static is initialised only once, so the factory is installed once however
  // many windows are made.
  static const bool s_bInstalled = [] {
    QAccessible::installFactory(KitFactory);
    return true;
  }();
  (void)s_bInstalled;
}

void SetAccessibleNameId(QWidget& control, uint32_t dwTextId) {
  // Stored as an id rather than a text, so NameOf looks up the text in the current language at
  // each query.
  control.setProperty(kNameIdProperty, dwTextId);
  // Tells listening tools that the name changed, so they read it again.
  QAccessibleEvent event(&control, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void SetAccessibleRole(QWidget& widget, QAccessible::Role enRole) {
  // Installs the factory first, because a plain widget may get its role before any kit window has
  // installed it.
  Install();
  widget.setProperty(kRoleProperty, int(enRole));
}

QString NameOf(const QWidget& control, const QString& szVisibleText) {
  // Example: a button with the caption "OK" and a tooltip is named "OK", unless setAccessibleName
  // gave it a name.
  if (!control.accessibleName().isEmpty()) return control.accessibleName();
  if (!szVisibleText.isEmpty()) return szVisibleText;
  if (!control.toolTip().isEmpty()) return control.toolTip();
  const QVariant nameId = control.property(kNameIdProperty);
  return nameId.isValid() ? UiText(nameId.toUInt()) : QString();
}
}  // namespace SkinAccessible
