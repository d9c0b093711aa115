#pragma once
// The SMS windows: the free text dialog, the progress window shown while the modem works,
// the sending service behind the sendMachineSms hook, and the settings page "Modèles de SMS ".
#include "shell/ui/AppContext.h"
#include "sms/GsmModem.h"
#include "sms/Sms.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace zud::sms::ui {

// "NOUVEAU SMS ": one text of at most 160 characters; it keeps its text from one use to the next.
class Tfrm_SmsSender : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SmsSender(QWidget *parent = nullptr);
    QString text() const;
    QPlainTextEdit *memo() const { return memo_; }

private:
    QPlainTextEdit *memo_;
    QLabel *count_;
};

// "Envoi de SMS en cours..." with a running indicator while the modem works.
class Tfrm_Envoi : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_Envoi(QWidget *parent = nullptr);
};

// "Journal des SMS": the SMS attempts about one machine, the latest first, read only.
class Tfrm_SmsJournal : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SmsJournal(QWidget *parent = nullptr);
    void fill(const QList<SmsAttempt> &rows);
    QTableWidget *grid() const { return grid_; }

private:
    QTableWidget *grid_;
};

// Holds the modem and sends the messages about machines.
class SmsService : public QObject {
    Q_OBJECT
public:
    SmsService(zud::ui::AppContext &ctx, QWidget *window);
    // Opens the modem from its settings; an empty port leaves it closed. The reason in French
    // when it could not be opened.
    QString connectModem();
    void stopModem() { modem_.close(); }
    bool modemActive() const { return modem_.isActive(); }
    GsmModem &modem() { return modem_; }
    // SendSMS_Machine: the attempt when the modem accepted the message (the caller writes it
    // with its count); a failure is written to the SMS journal here.
    std::optional<SmsAttempt> sendMachineSms(QWidget *parent, qint64 machineId, const QString &smsType);
    // The journal of the machine's SMS attempts.
    void showJournal(QWidget *parent, qint64 machineId);
    Tfrm_SmsSender *sender() const { return sender_; }
    Tfrm_Envoi *progress() const { return progress_; }
    Tfrm_SmsJournal *journal() const { return journal_; }

private:
    zud::ui::AppContext &ctx_;
    GsmModem modem_;
    Tfrm_SmsSender *sender_;
    Tfrm_Envoi *progress_;
    Tfrm_SmsJournal *journal_;
};

// "Modèles de SMS ": the three templates with their help lines, and the modem's settings.
class SmsTemplatesPage : public QWidget {
    Q_OBJECT
public:
    SmsTemplatesPage(zud::ui::AppContext &ctx, SmsService *service, QWidget *parent = nullptr);
    void load_SMS_template();
    void Save_SMS_template();
    void saveModem();
    QPlainTextEdit *memo(const QString &title) const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadModem();
    zud::ui::AppContext &ctx_;
    SmsService *service_;
    QPlainTextEdit *repare_, *nonRepare_, *endommage_;
    QLabel *saved_;
    QLineEdit *port_, *pin_, *country_;
    QComboBox *baud_;
    QLabel *modemState_;
};

} // namespace zud::sms::ui
