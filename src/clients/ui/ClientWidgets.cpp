/*
 * Supplies the small widgets the client dialogs share: a title bar with fixed object names, a date
 * field that uses 1 January 1900 as its "no date" value, a closable error panel, per-type client
 * icons and picture loading. DateField shows that value as a blank and converts it to and from a
 * null QDate. Pictures load from the client's own file first, then from the default picture for
 * the sex.
 */
#include "clients/ui/ClientWidgets.h"
#include "shell/ui/Look.h"

#include "clients/Clients.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace zud::clients::ui {

TitleBar *newTitleBar(const QString &title, QWidget *parent) {
    TitleBar::Names names;
    names.label = QStringLiteral("TitleText");
    names.close = QStringLiteral("btn_TitleClose");
    return new TitleBar(parent, title, names);
}

namespace {
// The minimum date doubles as the empty value. QDateEdit shows specialValueText when the date
// equals its minimum, so this date displays as a blank.
const QDate kEmptyDate(1900, 1, 1);
}

DateField::DateField(QWidget *parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(kEmptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kEmptyDate);
    setToolTip(QStringLiteral("Suppr. efface la date"));
    setMinimumWidth(150);
    calendarWidget()->installEventFilter(this);
}

// Null and invalid dates, dates before 1900, and 1900-01-01 itself all become the empty value.
void DateField::setDateOrEmpty(const QDate &d) { setDate(d.isValid() && d > kEmptyDate ? d : kEmptyDate); }

// Returns a null QDate for the empty value, so callers never see 1900.
QDate DateField::dateOrEmpty() const { return date() == kEmptyDate ? QDate() : date(); }

void DateField::setLatest(const QDate &d) { setMaximumDate(d); }

bool DateField::eventFilter(QObject *o, QEvent *e) {
    // When the calendar pops up on an empty field, it opens at proposed_ instead of January 1900.
    // A field that already has a date keeps the calendar's own page.
    if (o == calendarWidget() && e->type() == QEvent::Show && date() == kEmptyDate && proposed_.isValid()) {
        calendarWidget()->setSelectedDate(proposed_);
        calendarWidget()->setCurrentPage(proposed_.year(), proposed_.month());
    }
    return QDateEdit::eventFilter(o, e);
}

void DateField::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        // Delete always empties the field. Backspace empties only a field that is already empty;
        // otherwise it edits the text as usual.
        if (e->key() == Qt::Key_Delete || date() == kEmptyDate) {
            setDate(kEmptyDate);
            return;
        }
    }
    QDateEdit::keyPressEvent(e);
}

ErrorPanel::ErrorPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("err_panel"));
    setProperty("role", QStringLiteral("errorPanel"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(10, 6, 6, 6);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("err_lbl"));
    label_->setWordWrap(true);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("err_close"));
    close->setText(QStringLiteral("X"));
    close->setAccessibleName(QStringLiteral("Fermer le message"));
    // NoFocus keeps keyboard focus where it was when the panel is closed with the mouse.
    close->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(label_, 1);
    lay->addWidget(close);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    // The panel starts hidden; showText() shows it and the X button hides it again.
    hide();
}

void ErrorPanel::showText(const QString &text) {
    label_->setText(text);
    // The message also becomes the accessible name, so assistive tools read the message itself.
    setAccessibleName(text);
    show();
}

QString ErrorPanel::text() const { return label_->text(); }

QIcon typeIcon(int type_client) {
    // The cache is keyed by type code, so each code's paletteIcon is created once and then reused.
    static QHash<int, QIcon> cache;
    if (auto it = cache.find(type_client); it != cache.end())
        return *it;
    // A rounded square in the type's colour with its letter, drawn again when the palette changes.
    const QIcon icon = zud::ui::paletteIcon([type_client](const Palette &palette) {
        struct Look {
            QString Palette::*color;
            QChar letter;
        };
        Look look;
        switch (type_client) {
        case kRevendeur:
            look = {&Palette::typeReseller, u'R'};
            break;
        case kSociete:
            look = {&Palette::typeCompany, u'S'};
            break;
        case kFournisseur:
            look = {&Palette::typeSupplier, u'F'};
            break;
        default:
            // Any other type code, including unknown ones, gets the customer colour and the letter
            // C.
            look = {&Palette::typeCustomer, u'C'};
            break;
        }
        QPixmap pm(40, 40);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(palette.*look.color));
        // A 36-pixel square, inset 2 pixels on each side of the 40-pixel pixmap, with corners of
        // radius 9.
        p.drawRoundedRect(QRectF(2, 2, 36, 36), 9, 9);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(22);
        p.setFont(f);
        p.setPen(QColor(palette.onAccent));
        p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, QString(look.letter));
        p.end();
        return QIcon(pm);
    });
    cache.insert(type_client, icon);
    return icon;
}

QPixmap pictureFile(const QString &appPath, const QString &ImgUrl) {
    const QString file = photoFile(appPath, ImgUrl);
    QPixmap pm;
    // An empty path skips loading. A missing or unreadable file also leaves pm null.
    if (!file.isEmpty())
        pm.load(file);
    return pm;
}

QPixmap clientPicture(const QString &appPath, const QString &ImgUrl, int Sexe) {
    QPixmap pm = pictureFile(appPath, ImgUrl);
    // A null picture, from no file or a failed load, falls back to the default for Sexe. That
    // result can itself be null if the default file can't be loaded.
    if (pm.isNull())
        pm = pictureFile(appPath, defaultPictureName(Sexe));
    return pm;
}

} // namespace zud::clients::ui
