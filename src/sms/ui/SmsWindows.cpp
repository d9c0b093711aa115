/*
 * Builds the SMS dialogs and the SMS settings page, and sends a message about a machine through
 * the GSM modem that SmsService holds. SmsService creates the free-text dialog and the progress
 * window once, as children of the given window, and reuses them for every send. sendMachineSms
 * reads the machine, an optional template and the modem settings from the database. It fills the
 * placeholders from the template, or from text typed in the free-text dialog, then sends while the
 * progress window is up. SmsTemplatesPage reloads the templates and the modem settings each time
 * it is shown, and saves the modem settings before asking the service to reconnect.
 */
#include "sms/ui/SmsWindows.h"

#include "shell/MessageText.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/Kit.h"
#include "shell/ui/TitleBar.h"
#include "storage/TextWidth.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zud::sms::ui {

using zud::ui::As_MSG;

// ---------------------------------------------------------------------------------------------
// Free text

Tfrm_SmsSender::Tfrm_SmsSender(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrm_SmsSender"));
    setWindowTitle(QStringLiteral("NOUVEAU SMS "));
    resize(420, 260);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 8);
    zud::ui::TitleBar *bar = zud::ui::formTitleBar(this, QStringLiteral("NOUVEAU SMS "));
    connect(bar, &zud::ui::TitleBar::doubleClicked, this, &QDialog::reject);
    lay->addWidget(bar);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo_Sms"));
    memo_->setAccessibleName(QStringLiteral("Texte du SMS"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_Caracteres"));
    // Text longer than kFreeTextWidth, for example a pasted 170 characters, is cut with
    // storage::fitWidth and written back. setPlainText emits textChanged again, and that second
    // pass runs the check on the cut text and updates the counter, so the early return skips
    // nothing.
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = memo_->toPlainText();
        if (t.size() > kFreeTextWidth) {
            const QString cut = storage::fitWidth(t, kFreeTextWidth);
            memo_->setPlainText(cut);
            // setPlainText leaves the cursor at the start, so the cursor is moved to the end and
            // typing continues after the cut text.
            QTextCursor c = memo_->textCursor();
            c.movePosition(QTextCursor::End);
            memo_->setTextCursor(c);
            return;
        }
        count_->setText(QStringLiteral("%1 / %2").arg(t.size()).arg(kFreeTextWidth));
    });
    // Sets the counter's first value, because textChanged has not fired yet.
    count_->setText(QStringLiteral("0 / %1").arg(kFreeTextWidth));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 0);
    body->addWidget(memo_, 1);
    body->addWidget(count_, 0, Qt::AlignRight);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *send = new QPushButton(QStringLiteral("Envoyer"), this);
    send->setObjectName(QStringLiteral("btn_Envoyer"));
    send->setProperty("role", QStringLiteral("primary"));
    // Neither button is auto-default, so focusing one does not make it the default button for
    // Return.
    send->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("btn_Annuler"));
    cancel->setAutoDefault(false);
    row->addWidget(send);
    row->addWidget(cancel);
    body->addLayout(row);
    lay->addLayout(body, 1);
    // Send accepts the dialog and Cancel rejects it; sendMachineSms goes on only when ShowFFform
    // reports mrOk.
    connect(send, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the text as typed, with placeholders still in it; sendMachineSms fills them in
// afterwards.
QString Tfrm_SmsSender::text() const { return memo_->toPlainText(); }

// ---------------------------------------------------------------------------------------------
// Progress

Tfrm_Envoi::Tfrm_Envoi(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrm_Envoi"));
    setWindowTitle(QStringLiteral("Envoi de SMS en cours..."));
    zud::ui::makeFrameless(this);
    // Application modal, so while a send is in progress the user cannot interact with the other
    // windows.
    setWindowModality(Qt::ApplicationModal);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 16, 20, 16);
    auto *label = new QLabel(QStringLiteral("Envoi de SMS en cours..."), this);
    label->setObjectName(QStringLiteral("lbl_EnvoiEnCours"));
    auto *busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("Indicateur_Envoi"));
    busy->setAccessibleName(QStringLiteral("Envoi de SMS en cours..."));
    busy->setRange(0, 0); // runs while the modem works
    busy->setTextVisible(false);
    lay->addWidget(label);
    lay->addWidget(busy);
}

// ---------------------------------------------------------------------------------------------
// Sending

SmsService::SmsService(zud::ui::AppContext &ctx, QWidget *window)
    : QObject(window), ctx_(ctx), sender_(new Tfrm_SmsSender(window)), progress_(new Tfrm_Envoi(window)) {
    // The window is the parent of the service and of both dialogs, so all three live as long as
    // that window.
    setObjectName(QStringLiteral("SmsService"));
}

QString SmsService::connectModem() {
    // Any open connection is closed first, so a failed open leaves the modem closed rather than
    // still on the old port.
    modem_.close();
    std::optional<ModemSettings> s;
    // A failed read, missing settings and an empty port all give this same reason and leave the
    // modem closed.
    if (!zud::ui::guardedRead(nullptr, [&] { s = loadModemSettings(ctx_.db()); }) || !s || s->port.isEmpty())
        return QStringLiteral("Aucun port n'est réglé pour le modem.");
    modem_.setPin(s->pin);
    QString error;
    // An empty string means the modem is open; otherwise the caller receives open's own reason to
    // show.
    return modem_.open(s->port, s->baud, &error) ? QString() : error;
}

// Returns true only when the modem reports the message as sent. Every failure after the dialog
// step is shown to the user in a message box.
bool SmsService::sendMachineSms(QWidget *parent, qint64 machineId, const QString &smsType) {
    std::optional<MachineSms> m;
    std::optional<QString> tpl;
    ModemSettings settings;
    // All three reads run in one guarded block. An empty smsType skips the template lookup, so tpl
    // stays empty and the free-text dialog is used.
    if (!zud::ui::guardedRead(parent,
                              [&] {
                                  m = loadMachineSms(ctx_.db(), machineId);
                                  if (!smsType.isEmpty())
                                      tpl = loadTemplate(ctx_.db(), smsType);
                                  settings = loadModemSettings(ctx_.db());
                              }) ||
        !m)
        return false;
    // The system locale's decimal separator, for example ',' under a French locale, is passed to
    // fillPlaceholders together with the machine.
    const QChar point = QLocale::system().decimalPoint().front();
    QString text;
    // A template that was found is used even if it is empty; only a missing template, or an empty
    // smsType, opens the dialog. Only the template text is trimmed.
    if (tpl) {
        text = fillPlaceholders(*tpl, *m, point).trimmed();
    } else {
        // The dialog keeps its previous text, and the focus goes to the editor so typing lands
        // there.
        sender_->memo()->setFocus();
        if (zud::ui::ShowFFform(sender_, parent) != zud::ui::mrOk)
            return false;
        text = fillPlaceholders(sender_->text(), *m, point);
    }
    // The modem is checked only after the text has been composed, so a free text can be typed
    // before the user learns that the modem is off.
    if (!modem_.isActive()) {
        As_MSG(QStringLiteral("Appareil SMS non connecté"), true, parent);
        return false;
    }
    // The number is built with the country code from the saved settings. An empty result is
    // recorded as a failure and reported without using the modem.
    const QString number = internationalNumber(m->telephone, settings.country);
    SendResult r;
    if (number.isEmpty()) {
        r.failure = QStringLiteral("Le client n'a pas de numéro de téléphone utilisable.");
    } else {
        // send returns its result directly, so the progress window stays visible only for the
        // length of that call.
        progress_->show();
        r = modem_.send(number, text);
        progress_->hide();
    }
    if (r.sent()) {
        As_MSG(QStringLiteral("Sms envoyé"), true, parent);
        return true;
    }
    // The failure reason goes through shell::literal and appears after a <br> line break.
    As_MSG(QStringLiteral("Error, Sms NON-Envoyé ") + QStringLiteral("<br>") + shell::literal(r.failure), true, parent);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Settings page

namespace {
QLabel *help(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setProperty("role", QStringLiteral("caption"));
    return l;
}
} // namespace

SmsTemplatesPage::SmsTemplatesPage(zud::ui::AppContext &ctx, SmsService *service, QWidget *parent)
    : QWidget(parent), ctx_(ctx), service_(service) {
    setObjectName(QStringLiteral("Config_SmsTemplates"));
    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Modèles de SMS "), this);
    title->setProperty("role", QStringLiteral("pageTitle"));
    lay->addWidget(title);

    auto *memos = new QHBoxLayout;
    // Builds one captioned column per template and returns its editor; the three editors are the
    // ones memo() maps template titles to.
    auto addMemo = [&](const QString &caption, const char *name) {
        auto *col = new QVBoxLayout;
        col->addWidget(new QLabel(caption, this));
        auto *m = new QPlainTextEdit(this);
        m->setObjectName(QString::fromLatin1(name));
        m->setAccessibleName(caption);
        col->addWidget(m, 1);
        memos->addLayout(col, 1);
        return m;
    };
    repare_ = addMemo(QStringLiteral("SMS : machine réparée"), "m_SMS_Repare");
    nonRepare_ = addMemo(QStringLiteral("SMS : machine non réparée"), "m_SMS_Non_Repare");
    endommage_ = addMemo(QStringLiteral("SMS : machine endommagée"), "m_SMS_Endommage");
    // The default texts are shown first; showEvent then replaces only those that have a saved
    // text, so a template that was never saved keeps its default.
    for (const QString &t : templateTitles())
        memo(t)->setPlainText(defaultTemplate(t));
    lay->addLayout(memos, 1);
    lay->addWidget(help(QStringLiteral("#MACHINE# : Désignation  "), this));
    lay->addWidget(help(QStringLiteral("#PRIX# :  Montant "), this));
    lay->addWidget(help(QStringLiteral("#NBON# :  N° bon "), this));
    auto *row = new QHBoxLayout;
    saved_ = new QLabel(QStringLiteral("Sauvegardé avec succès !"), this);
    saved_->setObjectName(QStringLiteral("lbl_Sauvegarde"));
    saved_->hide();
    auto *save = new QPushButton(QStringLiteral("Sauvegarder "), this);
    save->setObjectName(QStringLiteral("btn_Sms_template_sauvgarde"));
    save->setProperty("role", QStringLiteral("primary"));
    connect(save, &QPushButton::clicked, this, &SmsTemplatesPage::Save_SMS_template);
    row->addWidget(saved_);
    row->addStretch();
    row->addWidget(save);
    lay->addLayout(row);

    // The modem of this installation.
    auto *modemTitle = new QLabel(QStringLiteral("Modem GSM"), this);
    modemTitle->setProperty("role", QStringLiteral("sectionTitle"));
    lay->addWidget(modemTitle);
    auto *form = new QFormLayout;
    port_ = new QLineEdit(this);
    port_->setObjectName(QStringLiteral("Edt_PortModem"));
    port_->setAccessibleName(QStringLiteral("Port du modem"));
    port_->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    baud_ = new QComboBox(this);
    baud_->setObjectName(QStringLiteral("Cb_VitesseModem"));
    baud_->setAccessibleName(QStringLiteral("Vitesse"));
    // Each speed is stored as item data; saveModem reads currentData and loadModem looks an item
    // up by its data.
    for (int b : {9600, 19200, 38400, 57600, 115200})
        baud_->addItem(QString::number(b), b);
    pin_ = new QLineEdit(this);
    pin_->setObjectName(QStringLiteral("Edt_PinSim"));
    pin_->setAccessibleName(QStringLiteral("Code PIN de la carte SIM"));
    pin_->setEchoMode(QLineEdit::Password);
    pin_->setMaxLength(8);
    country_ = new QLineEdit(this);
    country_->setObjectName(QStringLiteral("Edt_Indicatif"));
    country_->setAccessibleName(QStringLiteral("Indicatif du pays"));
    // Five characters hold "+" and four digits, for example "+33" or "+1234", which is what
    // isValidCountryCode accepts according to its message.
    country_->setMaxLength(5);
    form->addRow(QStringLiteral("Port :"), port_);
    form->addRow(QStringLiteral("Vitesse :"), baud_);
    form->addRow(QStringLiteral("Code PIN :"), pin_);
    form->addRow(QStringLiteral("Indicatif du pays :"), country_);
    lay->addLayout(form);
    auto *modemRow = new QHBoxLayout;
    modemState_ = new QLabel(this);
    modemState_->setObjectName(QStringLiteral("lbl_EtatModem"));
    auto *connectBtn = new QPushButton(QStringLiteral("Enregistrer et connecter le modem"), this);
    connectBtn->setObjectName(QStringLiteral("btn_ConnecterModem"));
    connect(connectBtn, &QPushButton::clicked, this, &SmsTemplatesPage::saveModem);
    modemRow->addWidget(modemState_, 1);
    modemRow->addWidget(connectBtn);
    lay->addLayout(modemRow);
}

// Maps kRepare, kNonRepare and kEndommage to their editors; any other title gives nullptr. The
// callers below dereference the result for each entry of templateTitles.
QPlainTextEdit *SmsTemplatesPage::memo(const QString &title) const {
    if (title == kRepare)
        return repare_;
    if (title == kNonRepare)
        return nonRepare_;
    if (title == kEndommage)
        return endommage_;
    return nullptr;
}

void SmsTemplatesPage::load_SMS_template() {
    // Hides the confirmation left from an earlier save.
    saved_->hide();
    // A template with no saved text leaves its editor as it is, which is the default or whatever
    // was typed there last.
    zud::ui::guardedRead(this, [&] {
        for (const QString &t : templateTitles())
            if (auto text = loadTemplate(ctx_.db(), t))
                memo(t)->setPlainText(*text);
    });
}

void SmsTemplatesPage::Save_SMS_template() {
    // All three texts are collected and saved in a single guarded call; the confirmation appears
    // only if that call succeeds.
    QList<std::pair<QString, QString>> texts;
    for (const QString &t : templateTitles())
        texts.append({t, memo(t)->toPlainText()});
    if (zud::ui::guarded(this, [&] { saveTemplates(ctx_.db(), texts); }))
        saved_->show();
}

void SmsTemplatesPage::loadModem() {
    zud::ui::guardedRead(this, [&] {
        const ModemSettings s = loadModemSettings(ctx_.db());
        port_->setText(s.port);
        // A saved speed that is not in the list, for example 4800, is added as an item so it shows
        // up and is saved back unchanged.
        const int i = baud_->findData(s.baud);
        if (i < 0)
            baud_->addItem(QString::number(s.baud), s.baud);
        // The index is looked up again because adding an item may have changed it.
        baud_->setCurrentIndex(baud_->findData(s.baud));
        pin_->setText(s.pin);
        country_->setText(s.country);
    });
    // The status comes from the service's live modem, not from the saved settings.
    modemState_->setText(service_->modemActive() ? QStringLiteral("Modem connecté") : QStringLiteral("Modem non connecté"));
}

void SmsTemplatesPage::saveModem() {
    ModemSettings s;
    s.port = port_->text().trimmed();
    s.baud = baud_->currentData().toInt();
    s.pin = pin_->text().trimmed();
    s.country = country_->text().trimmed();
    // The PIN and the country code are validated before anything is written; an invalid value
    // saves nothing.
    if (!isValidPin(s.pin)) {
        As_MSG(QStringLiteral("Le code PIN doit avoir de 4 à 8 chiffres."), true, this);
        return;
    }
    if (!isValidCountryCode(s.country)) {
        As_MSG(QStringLiteral("L'indicatif du pays s'écrit « + » suivi de 1 à 4 chiffres (par exemple +33)."), true, this);
        return;
    }
    // The settings are saved even if the connection then fails. Saving must come first because
    // connectModem reads them back from the database.
    if (!zud::ui::guarded(this, [&] { saveModemSettings(ctx_.db(), s); }))
        return;
    const QString why = service_->connectModem();
    // For example, an empty port gives "Modem non connecté : Aucun port n'est réglé pour le
    // modem."
    modemState_->setText(why.isEmpty() ? QStringLiteral("Modem connecté") : QStringLiteral("Modem non connecté : ") + why);
}

// This reloads on every show, so saved data replaces unsaved edits to a template that has a saved
// text.
void SmsTemplatesPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    load_SMS_template();
    loadModem();
}

} // namespace zud::sms::ui
