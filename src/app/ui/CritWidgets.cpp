/*
 * Defines the criteria panel's own controls. TSpinEditZQ reads its number from the inner line
 * edit's text each time rather than keeping a value, so a blank field counts as 0. TMaskCombo
 * keeps its list in most-recently-used order: pressing Enter, leaving the field or opening the
 * list all go through ConfirmText, which rebuilds the items with signals blocked. TBoldRoom, a
 * child event filter attached by KeepRoomForBold, resets a button's minimum width whenever its
 * caption, font or style may have changed. TCheckLabel passes a left click on itself on to its
 * buddy button.
 */
#include "CritWidgets.h"

#include <QMouseEvent>

#include "MaskHistory.h"
#include "WinTools.h"

#include <cmath>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleOptionButton>
#include <QTimer>

// ---------------------------------------------------------------------------------------------------
// TSpinEditZQ

namespace {
bool ParseSpinText(const QString& text, double& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        value = 0;
        return true;
    }
    static const QRegularExpression number(QStringLiteral("^\\d*(\\.\\d*)?$"));
    if (!number.match(trimmed).hasMatch() || trimmed == QStringLiteral(".")) return false;
    bool ok = false;
    value = trimmed.toDouble(&ok);
    return ok;
}

// Whole values are written without decimals, so 3.0 gives "3"; others use the fewest digits
// needed, so 2.5 gives "2.5".
QString SpinText(double value)
{
    if (value == std::floor(value)) return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', -1);
}
} // namespace

// The text is the only state, and Changed follows every text change, including those made by
// SetValue and stepBy.
TSpinEditZQ::TSpinEditZQ(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccelerated(true);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, [this]() { emit Changed(); });
}

TSpinEditZQ::~TSpinEditZQ()
{
    CutChildSignals(this); // the inner line edit outlives this body
}

// Text that cannot be read counts as 0, and anything above MaxValue is cut down to it.
double TSpinEditZQ::Value() const
{
    double value = 0;
    if (!ParseSpinText(lineEdit()->text(), value)) return 0;
    return std::min(value, MaxValue);
}

// The text is rewritten only when it differs, so setting the value it already shows emits no
// Changed.
void TSpinEditZQ::SetValue(double value)
{
    value = std::clamp(value, 0.0, MaxValue);
    const QString text = SpinText(value);
    if (lineEdit()->text() != text) lineEdit()->setText(text);
}

// With ties going to the even neighbour, 2.5 gives 2 and 3.5 gives 4.
qint64 TSpinEditZQ::WholeNumber() const
{
    // std::nearbyint follows the current rounding mode, which is round-half-to-even by default.
    return static_cast<qint64>(std::nearbyint(Value()));
}

// Steps start from the whole part: 2.7 stepped up gives 3 and stepped down gives 1, held between 0
// and MaxValue by SetValue. The text is then selected so that typing replaces it.
void TSpinEditZQ::stepBy(int steps)
{
    SetValue(std::floor(Value()) + steps);
    selectAll();
}

// A read-only field never steps. At 0 only up is allowed, and at MaxValue only down.
QAbstractSpinBox::StepEnabled TSpinEditZQ::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (isReadOnly()) return enabled;
    const double value = Value();
    if (value > 0) enabled |= StepDownEnabled;
    if (value < MaxValue) enabled |= StepUpEnabled;
    return enabled;
}

// Returning Invalid rather than Intermediate rejects any keystroke that would make the text
// unreadable or larger than MaxValue.
QValidator::State TSpinEditZQ::validate(QString& input, int&) const
{
    double value = 0;
    if (!ParseSpinText(input, value)) return QValidator::Invalid;
    return value <= MaxValue ? QValidator::Acceptable : QValidator::Invalid;
}

QSize TSpinEditZQ::sizeHint() const
{
    QSize size = QAbstractSpinBox::sizeHint();
    // Wide enough for eleven digits plus 30 pixels, unless the base hint is already wider.
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("99999999999"));
    size.setWidth(std::max(size.width(), digits + 30));
    return size;
}

// ---------------------------------------------------------------------------------------------------
// TMaskCombo

TMaskCombo::TMaskCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Items are never added by the combo itself; the list changes only through SetItems,
    // ConfirmText and RemoveCurrentFromHistory.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    setDuplicatesEnabled(false);
    // Masks are typed as they are: no completion from the history would change their letter case.
    setCompleter(nullptr);
    // The filter lets eventFilter replace the line edit's context menu.
    lineEdit()->installEventFilter(this);
    lineEdit()->setContextMenuPolicy(Qt::DefaultContextMenu);
}

QStringList TMaskCombo::Items() const
{
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

// Signals are blocked, so replacing the items emits no index or text change. No item is left
// selected, and the typed text is put back.
void TMaskCombo::SetItems(const QStringList& items)
{
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
    setEditText(text);
}

void TMaskCombo::ConfirmText()
{
    // An item already in the list keeps its own text; the field keeps what was typed.
    const QString text = currentText();
    QStringList items = Items();
    // When TouchMaskHistory reports no change, the list is left as it is.
    if (!TouchMaskHistory(items, text)) return;
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
    setEditText(text);
}

void TMaskCombo::RemoveCurrentFromHistory()
{
    const QSignalBlocker blocker(this);
    // When no item matches the text, only the text is emptied.
    const int index = IndexOfMask(Items(), currentText());
    if (index >= 0) removeItem(index);
    setCurrentIndex(-1);
    setEditText(QString());
}

void TMaskCombo::showPopup()
{
    // Opening the list takes the focus from the field, which confirms the text; done afterwards, that
    // would add a line to a list already sized, leaving its last line cut.
    ConfirmText();
    QComboBox::showPopup();
}

// The combo box hands its key and focus events to its line edit directly, so they are taken here.
void TMaskCombo::keyPressEvent(QKeyEvent* event)
{
    // While the list is open, Enter is left to the combo so that it picks the highlighted item.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !view()->isVisible()) {
        ConfirmText();
        focusNextChild();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TMaskCombo::focusOutEvent(QFocusEvent* event)
{
    // Losing the focus to its own list does not confirm here, because showPopup has already done
    // so.
    if (event->reason() != Qt::PopupFocusReason) ConfirmText();
    QComboBox::focusOutEvent(event);
}

bool TMaskCombo::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the line edit's standard menu from showing as well.
    if (watched == lineEdit() && event->type() == QEvent::ContextMenu) {
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TMaskCombo::ShowContextMenu(const QPoint& globalPos)
{
    QMenu* menu = lineEdit()->createStandardContextMenu();
    // popup does not wait for the menu to close, so the menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* remove = menu->addAction(tr("&Remove item from history list"));
    remove->setObjectName(QStringLiteral("Act_RemoveHistory"));
    connect(remove, &QAction::triggered, this, &TMaskCombo::RemoveCurrentFromHistory);
    menu->popup(globalPos);
}

// ---------------------------------------------------------------------------------------------------
// Room for a bold caption

namespace {
// As a child of the button it is deleted with it. Its object name lets KeepRoomForBold find it.
class TBoldRoom : public QObject
{
public:
    explicit TBoldRoom(QAbstractButton* button) : QObject(button), FButton(button)
    {
        setObjectName(QStringLiteral("BoldRoom"));
        button->installEventFilter(this);
        Apply();
    }

    // The event is always passed on; it is only watched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LanguageChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::Show:
            Apply();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The size hint of the button with its caption in bold, worked out as the button works out its own.
    void Apply()
    {
        QFont bold = FButton->font();
        bold.setBold(true);
        QStyleOptionButton option;
        option.initFrom(FButton);
        option.text = FButton->text();
        option.icon = FButton->icon();
        option.iconSize = FButton->iconSize();
        QStyle* style = FButton->style();
        // An empty rectangle yields only the bold text's own size, with the mnemonic ampersand not
        // counted as a letter. An icon adds its width plus a 4-pixel gap.
        QSize text =
            style->itemTextRect(QFontMetrics(bold), QRect(), Qt::TextShowMnemonic, false, option.text).size();
        if (!option.icon.isNull())
            text = QSize(text.width() + option.iconSize.width() + 4,
                         std::max(text.height(), option.iconSize.height()));
        // Any button that is not a radio button is measured as a check box.
        const auto kind = qobject_cast<QRadioButton*>(FButton) ? QStyle::CT_RadioButton : QStyle::CT_CheckBox;
        const int width = style->sizeFromContents(kind, &option, text, FButton).width();
        // Set only when it differs, so a repeated event triggers no new layout.
        if (FButton->minimumWidth() != width) FButton->setMinimumWidth(width);
    }

    QAbstractButton* FButton;
};
} // namespace

void KeepRoomForBold(QAbstractButton* button)
{
    // A null button, or one that already has a direct child named "BoldRoom", is left alone, so
    // repeated calls add no second filter.
    if (button && !button->findChild<QObject*>(QStringLiteral("BoldRoom"), Qt::FindDirectChildrenOnly))
        new TBoldRoom(button);
}

TCheckLabel::TCheckLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
}

// Only a left-button release inside the label counts, and only while its buddy is a button that is
// enabled. The buddy takes the focus first, then click() runs its usual click handling.
void TCheckLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    auto* box = qobject_cast<QAbstractButton*>(buddy());
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && box &&
        box->isEnabled()) {
        box->setFocus(Qt::MouseFocusReason);
        box->click();
    }
}
