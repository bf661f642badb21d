#include "CritWidgets.h"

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
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringListModel>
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

QString SpinText(double value)
{
    if (value == std::floor(value)) return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', -1);
}
} // namespace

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

double TSpinEditZQ::Value() const
{
    double value = 0;
    if (!ParseSpinText(lineEdit()->text(), value)) return 0;
    return std::min(value, MaxValue);
}

void TSpinEditZQ::SetValue(double value)
{
    value = std::clamp(value, 0.0, MaxValue);
    const QString text = SpinText(value);
    if (lineEdit()->text() != text) lineEdit()->setText(text);
}

qint64 TSpinEditZQ::WholeNumber() const
{
    // std::nearbyint follows the current rounding mode, which is round-half-to-even by default.
    return static_cast<qint64>(std::nearbyint(Value()));
}

void TSpinEditZQ::stepBy(int steps)
{
    SetValue(std::floor(Value()) + steps);
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEditZQ::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (isReadOnly()) return enabled;
    const double value = Value();
    if (value > 0) enabled |= StepDownEnabled;
    if (value < MaxValue) enabled |= StepUpEnabled;
    return enabled;
}

QValidator::State TSpinEditZQ::validate(QString& input, int&) const
{
    double value = 0;
    if (!ParseSpinText(input, value)) return QValidator::Invalid;
    return value <= MaxValue ? QValidator::Acceptable : QValidator::Invalid;
}

QSize TSpinEditZQ::sizeHint() const
{
    QSize size = QAbstractSpinBox::sizeHint();
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("99999999999"));
    size.setWidth(std::max(size.width(), digits + 30));
    return size;
}

// ---------------------------------------------------------------------------------------------------
// TMaskCombo

TMaskCombo::TMaskCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    setDuplicatesEnabled(false);
    // Masks are typed as they are: no completion from the history would change their letter case.
    setCompleter(nullptr);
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
    const int index = IndexOfMask(Items(), currentText());
    if (index >= 0) removeItem(index);
    setCurrentIndex(-1);
    setEditText(QString());
}

// The combo box hands its key and focus events to its line edit directly, so they are taken here.
void TMaskCombo::keyPressEvent(QKeyEvent* event)
{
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
    if (event->reason() != Qt::PopupFocusReason) ConfirmText();
    QComboBox::focusOutEvent(event);
}

bool TMaskCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::ContextMenu) {
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TMaskCombo::ShowContextMenu(const QPoint& globalPos)
{
    QMenu* menu = lineEdit()->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* remove = menu->addAction(tr("&Remove item from history list"));
    remove->setObjectName(QStringLiteral("Act_RemoveHistory"));
    connect(remove, &QAction::triggered, this, &TMaskCombo::RemoveCurrentFromHistory);
    menu->popup(globalPos);
}

// ---------------------------------------------------------------------------------------------------
// TDirTree

TDirTree::TDirTree(QWidget* parent) : QTreeView(parent)
{
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    FModel->setReadOnly(true);
    FModel->setRootPath(QStringLiteral("/"));
    setModel(FModel);
    // The root itself is the first row, as a drive is.
    for (int column = 1; column < FModel->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setUniformRowHeights(true);
    setAutoScroll(true);
    expand(FModel->index(QStringLiteral("/")));
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid()) emit FolderChanged(FModel->filePath(current));
    });
    // Folders load in the background: each time one is listed, the folder to show is expanded to and
    // selected again, until the user takes over.
    connect(FModel, &QFileSystemModel::directoryLoaded, this, [this](const QString&) { RevealPending(); });
    // The listing may also be reordered after it is loaded: look again a few times.
    FRevealTimer = new QTimer(this);
    FRevealTimer->setInterval(100);
    connect(FRevealTimer, &QTimer::timeout, this, [this]() {
        if (FPendingScroll.isEmpty() || ++FRevealTicks > 30)
            FRevealTimer->stop();
        else
            RevealPending();
    });
}

TDirTree::~TDirTree()
{
    CutChildSignals(this); // the folder model, its selection and the timer outlive this body
}

bool TDirTree::SelectFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (path.isEmpty() || !QFileInfo(clean).isDir() || !FModel->index(clean).isValid()) return false;
    FPendingScroll = clean;
    RevealPending();
    FRevealTicks = 0;
    FRevealTimer->start();
    return true;
}

void TDirTree::RevealPending()
{
    if (FPendingScroll.isEmpty()) return;
    const QModelIndex index = FModel->index(FPendingScroll);
    if (!index.isValid()) return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    if (currentIndex() != index) setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Names are read from their beginning: never leave the tree scrolled sideways.
    horizontalScrollBar()->setValue(0);
}

void TDirTree::mousePressEvent(QMouseEvent* event)
{
    FPendingScroll.clear();
    QTreeView::mousePressEvent(event);
}

void TDirTree::keyPressEvent(QKeyEvent* event)
{
    FPendingScroll.clear();
    QTreeView::keyPressEvent(event);
}

void TDirTree::wheelEvent(QWheelEvent* event)
{
    FPendingScroll.clear();
    QTreeView::wheelEvent(event);
}

QString TDirTree::SelectedFolder() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return {};
    return FModel->filePath(index);
}

bool TDirTree::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) return true;
    return QTreeView::viewportEvent(event);
}
