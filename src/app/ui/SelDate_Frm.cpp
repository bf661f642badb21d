#include "SelDate_Frm.h"

#include "Language.h"

#include "ui_SelDate_Frm.h"

#include "DateText.h"
#include "WinTools.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextCharFormat>

namespace {
// The program's short date pattern (numeric: day, month, year and separators) as a picker format.
QString PickerDateFormat()
{
    const TFormatSettings& fs = FormatSettings();
    QString format;
    for (const QChar c : fs.ShortDateFormat) {
        switch (c.toLower().unicode()) {
        case 'd':
            format += QLatin1Char('d');
            break;
        case 'm':
            format += QLatin1Char('M');
            break;
        case 'y':
            format += QLatin1Char('y');
            break;
        case '/':
            format += fs.DateSeparator;
            break;
        default:
            format += c;
        }
    }
    if (!format.contains(QLatin1Char('d')) || !format.contains(QLatin1Char('M')) ||
        !format.contains(QLatin1Char('y')))
        return QStringLiteral("dd/MM/yyyy");
    return format;
}
// A day at midnight: the date alone, in the short date pattern.
QString DayText(const QDate& day)
{
    return FormatDateTime(QStringLiteral("c"), QDateTime(day, QTime(0, 0)));
}
// The criterion's caption: the chosen item and the day, joined as the language writes it (French puts a
// space before the colon, English does not).
QString CaptionText(const QString& mode, const QString& day)
{
    return QCoreApplication::translate("TFrm_SelDate", "%1 : %2").arg(mode, day);
}
} // namespace

TFrm_SelDate::TFrm_SelDate(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_SelDate)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Rgr_DGroup = new QButtonGroup(this);
    Rgr_DGroup->addButton(ui->Rgr_D0, 0);
    Rgr_DGroup->addButton(ui->Rgr_D1, 1);
    Rgr_DGroup->addButton(ui->Rgr_D2, 2);
    connect(Rgr_DGroup, &QButtonGroup::idClicked, this, [this](int) { Rgr_DClick(); });
    connect(ui->Nbt_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The picker: the short date pattern of the system, today's date marked in its calendar.
    ui->Chp_Date->setDisplayFormat(PickerDateFormat());
    QCalendarWidget* calendar = ui->Chp_Date->calendarWidget();
    calendar->setGridVisible(true);
    // Month and weekday names in the interface language.
    ui->Chp_Date->setLocale(InterfaceLocale());
    calendar->setLocale(InterfaceLocale());
    QTextCharFormat today;
    today.setFontWeight(QFont::Bold);
    today.setForeground(QColor(213, 0, 0));
    calendar->setDateTextFormat(QDate::currentDate(), today);

    // A click in the date selects the part it lands in, so that digits typed next replace that part (a
    // part already full of digits would take none).
    if (QLineEdit* text = ui->Chp_Date->findChild<QLineEdit*>()) text->installEventFilter(this);
    // A date typed whole with its separators ("01/06/2025") fills the parts one after the other.
    ui->Chp_Date->installEventFilter(this);
    // The bounds answer the keyboard as a radio group does: Tab enters on the chosen one, arrows choose.
    for (QAbstractButton* button : Rgr_DGroup->buttons())
        button->installEventFilter(this);

    RetranslateTexts();
    setFixedSize(std::max(380, sizeHint().width()), std::max(98, sizeHint().height()));
}

bool TFrm_SelDate::eventFilter(QObject* watched, QEvent* event)
{
    auto* bound = qobject_cast<QAbstractButton*>(watched);
    if (bound && Rgr_DGroup->id(bound) >= 0) {
        if (event->type() == QEvent::MouseButtonRelease) FClickedByMouse = true;
        if (event->type() == QEvent::KeyPress) FClickedByMouse = false;
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            QAbstractButton* chosen = Rgr_DGroup->checkedButton();
            // Arrows choose only from the chosen bound: Tab and Shift+Tab always land on it.
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && chosen &&
                chosen != bound)
                chosen->setFocus(reason);
        }
    }
    if (event->type() == QEvent::KeyPress && watched == ui->Chp_Date) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        const int part = ui->Chp_Date->currentSectionIndex();
        const bool separator = typed.size() == 1 && !typed[0].isLetterOrNumber() &&
                               ui->Chp_Date->displayFormat().contains(typed[0]);
        const bool skip = separator && FPartOfDigit >= 0 && part > FPartOfDigit;
        FPartOfDigit = typed.size() == 1 && typed[0].isDigit() ? part : -1;
        if (skip) return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == ui->Chp_Date->findChild<QLineEdit*>()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QLineEdit* text = static_cast<QLineEdit*>(watched);
        // A drag that selected text keeps its selection.
        if (mouse->button() == Qt::LeftButton && !text->hasSelectedText())
            ui->Chp_Date->setSelectedSection(ui->Chp_Date->currentSection());
    }
    return QDialog::eventFilter(watched, event);
}

TFrm_SelDate::~TFrm_SelDate()
{
    CutChildSignals(this);
    delete ui;
}

void TFrm_SelDate::SetKind(int kind)
{
    FKind = kind;
    RetranslateTexts();
}

void TFrm_SelDate::RetranslateTexts()
{
    if (FKind == 1) {
        setWindowTitle(tr("Date de modification"));
        ui->Rgr_D1->setText(tr("Fichier modifié avant le"));
        ui->Rgr_D2->setText(tr("Fichier modifié après le"));
    } else {
        setWindowTitle(tr("Date de création..."));
        ui->Rgr_D1->setText(tr("Fichier créé avant le"));
        ui->Rgr_D2->setText(tr("Fichier créé après le"));
    }
    ui->Rgr_D0->setText(tr("Pas de recherche sur la date"));
    setToolTip(windowTitle());
    // The status bar shows the hints: they follow the hints of the form in every language.
    for (QAbstractButton* button : Rgr_DGroup->buttons())
        button->setStatusTip(button->toolTip());
    ui->Nbt_Ok->setStatusTip(ui->Nbt_Ok->toolTip());
    ui->Nbt_Cancel->setStatusTip(ui->Nbt_Cancel->toolTip());
}

void TFrm_SelDate::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        RetranslateTexts();
    }
    QDialog::changeEvent(event);
}

int TFrm_SelDate::Mode() const
{
    return std::max(0, Rgr_DGroup->checkedId());
}

void TFrm_SelDate::SetMode(int mode)
{
    if (QAbstractButton* button = Rgr_DGroup->button(mode)) button->setChecked(true);
}

QString TFrm_SelDate::ModeText() const
{
    QAbstractButton* button = Rgr_DGroup->button(Mode());
    return button ? button->text() : QString();
}

void TFrm_SelDate::Rgr_DClick()
{
    // Taking the focus away makes a choice made with the mouse visible at once; nothing else happens.
    // A choice made with the keyboard keeps the focus, so that the keys go on working.
    if (FClickedByMouse)
        if (QWidget* focused = focusWidget()) focused->clearFocus();
    FClickedByMouse = false;
}

void TFrm_SelDate::keyPressEvent(QKeyEvent* event)
{
    // F12 confirms, as the hint of "OK" says and as in the program's other dialogs.
    if (event->key() == Qt::Key_F12) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AskDateCriterion(QWidget* owner, int kind, QDate& day, int& mode, QString& caption)
{
    TFrm_SelDate dialog(owner);
    caption.clear();
    const int shownMode = mode < 0 || mode > 2 ? 0 : mode;
    // The picker opens on the day, or on today for no day or a day in the future. The criterion
    // itself changes only when the user confirms: a cancelled dialog leaves it exactly as it was.
    const bool usable = day.isValid() && day <= QDate::currentDate();
    dialog.ui->Chp_Date->setDate(usable ? day : QDate::currentDate());
    dialog.SetKind(kind);
    dialog.SetMode(shownMode);
    FitControlsToForm(&dialog, 4);
    if (owner) {
        const QRect frame = owner->window()->frameGeometry();
        dialog.move(frame.center() - dialog.rect().center());
    }
    dialog.ui->Chp_Date->setFocus();
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        mode = dialog.Mode();
        day = dialog.ui->Chp_Date->date();
        caption = CaptionText(dialog.ModeText(), DayText(day));
    }
    if (owner) {
        owner->window()->raise();
        owner->window()->activateWindow();
    }
    return ok;
}

QString DateCriterionCaption(int kind, int mode, const QDate& day)
{
    if (mode < 1 || mode > 2 || !day.isValid()) return {};
    TFrm_SelDate texts;
    texts.SetKind(kind);
    texts.SetMode(mode);
    return CaptionText(texts.ModeText(), DayText(day));
}
