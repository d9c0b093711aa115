/*
 * Builds the restoration dialog as a stack of three pages: the choice of a backup, the wait with
 * its progress, and the end with its notes. prepare resets the state and lists a folder's backups.
 * Selecting a row, "..." or a click in the field all go through choose, then runCheck, which
 * checks the file with the installation's key and any other key, then colours the row and shows
 * the verdict. A recovery code or key file only sets otherKey_ and checks again. Btn_RestoreClick
 * runs DoRestoreDB, reloads the session's data and ends on the last page or back on the first.
 * running_ blocks re-entry and closing throughout.
 */
#include "backup/ui/RestoreWindow.h"

#include "backup/BackupSettings.h"
#include "backup/RecoveryKey.h"
#include "backup/ui/BackupWindow.h"
#include "backup/ui/WindowParts.h"
#include "shell/MessageText.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/Look.h"
#include "shell/ui/TitleBar.h"
#include "storage/InstallConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zud::backup::ui {

namespace {

// Same order as the header labels set in the constructor; the file column's item also carries the
// full path.
enum Column { FileColumn, DateColumn, SizeColumn, StateColumn };

// Shown in the state column of every row until that file has been checked.
QString notCheckedText() { return QStringLiteral("non vérifiée"); }

// Bytes to mebibytes with one decimal in the locale's format, e.g. 1572864 bytes gives 1.5,
// written "1,5 Mo" under a French locale.
QString sizeText(qint64 bytes) { return QLocale().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" Mo"); }

// What a message shows of a plain text: its lines, none of it read as markup.
QString messageLines(const QString &text) {
    QStringList lines;
    // Each line is escaped on its own, so the breaks become <br> while any markup in the text
    // stays literal.
    for (const QString &line : text.split(u'\n'))
        lines << shell::literal(line);
    return lines.join(QStringLiteral("<br>"));
}

} // namespace

TFrmRestoration::TFrmRestoration(zud::ui::AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFrmRestoration"));
    setWindowTitle(restoreCaption());
    zud::ui::makeFrameless(this);
    resize(760, 520);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    titleBar_ = new zud::ui::TitleBar(this, restoreCaption());
    // The title bar's close goes through reject, so it is ignored while work runs.
    connect(titleBar_, &zud::ui::TitleBar::closeRequested, this, &TFrmRestoration::reject);
    lay->addWidget(titleBar_);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(pages_, 1);

    QVBoxLayout *l;
    // Each pageOf call sets l to the new page's layout; the pages are added in the order of the
    // Pages enum, which setCurrentIndex relies on.
    QWidget *first = pageOf(pages_, "Page_Choix", l);
    l->addWidget(textOf(chooseBackupText(), "lbl_Choisissez", first));
    list_ = new QTableWidget(0, 4, first);
    list_->setObjectName(QStringLiteral("Grid_Sauvegardes"));
    list_->setAccessibleName(QStringLiteral("Sauvegardes du dossier de sauvegarde"));
    list_->setProperty("role", QStringLiteral("list"));
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("Fichier"), QStringLiteral("Date"), QStringLiteral("Taille"), QStringLiteral("État")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAlternatingRowColors(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);
    for (int c : {DateColumn, SizeColumn, StateColumn})
        list_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    l->addWidget(list_, 1);
    // Reads the path from the file column's UserRole. It is ignored while work runs, and selecting
    // the file already chosen does not check it again.
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem *> chosen = list_->selectedItems();
        if (!chosen.isEmpty() && !running_) {
            const QString file = list_->item(chosen.first()->row(), FileColumn)->data(Qt::UserRole).toString();
            if (file != file_)
                choose(file);
        }
    });

    auto *fileRow = new QHBoxLayout;
    field_ = new QLineEdit(first);
    field_->setObjectName(QStringLiteral("Edt_Fichier"));
    field_->setAccessibleName(QStringLiteral("Fichier de sauvegarde"));
    field_->setReadOnly(true);
    // Lets eventFilter turn a click in the read-only field into "...".
    field_->installEventFilter(this);
    auto *browse = buttonOf(QStringLiteral("..."), "btn_Parcourir", first);
    browse->setAccessibleName(QStringLiteral("Choisir un fichier de sauvegarde"));
    connect(browse, &QPushButton::clicked, this, &TFrmRestoration::BrowseClick);
    fileRow->addWidget(field_, 1);
    fileRow->addWidget(browse);
    l->addLayout(fileRow);

    auto *verdictRow = new QHBoxLayout;
    // Both verdict labels start hidden; showVerdict shows exactly one of them after a check.
    valid_ = textOf(validText(), "lbl_Valide", first);
    valid_->setProperty("verdict", QStringLiteral("valid"));
    invalid_ = textOf(invalidText(), "lbl_NonValide", first);
    invalid_->setProperty("verdict", QStringLiteral("invalid"));
    reason_ = textOf(QString(), "lbl_Raison", first);
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    verdictRow->addWidget(valid_);
    verdictRow->addWidget(invalid_);
    verdictRow->addWidget(reason_, 1);
    l->addLayout(verdictRow);

    keyPanel_ = new QFrame(first);
    keyPanel_->setObjectName(QStringLiteral("P_AutreCle"));
    // The panel appears only when a check asks for another installation's key or has already used
    // one.
    keyPanel_->setProperty("card", true);
    auto *ok = new QVBoxLayout(keyPanel_);
    ok->addWidget(textOf(QStringLiteral("Code de récupération ou fichier de clé de l'installation qui a fait la "
                                        "sauvegarde :"),
                         "lbl_AutreCle", keyPanel_));
    auto *codeRow = new QHBoxLayout;
    code_ = new QLineEdit(keyPanel_);
    code_->setObjectName(QStringLiteral("Edt_CodeRecuperation"));
    code_->setAccessibleName(QStringLiteral("Code de récupération"));
    code_->setPlaceholderText(QStringLiteral("Code de récupération (17 groupes de 4 caractères)"));
    auto *useCode = buttonOf(QStringLiteral("Utiliser ce code"), "btn_UtiliserCode", keyPanel_);
    auto *keyFile = buttonOf(QStringLiteral("Fichier de clé..."), "btn_FichierCle", keyPanel_);
    connect(useCode, &QPushButton::clicked, this, &TFrmRestoration::useRecoveryCode);
    // Enter in the code field uses the code just as the button does.
    connect(code_, &QLineEdit::returnPressed, this, &TFrmRestoration::useRecoveryCode);
    connect(keyFile, &QPushButton::clicked, this, &TFrmRestoration::useKeyFile);
    codeRow->addWidget(code_, 1);
    codeRow->addWidget(useCode);
    codeRow->addWidget(keyFile);
    ok->addLayout(codeRow);
    l->addWidget(keyPanel_);

    // Stays hidden until a check finds the file valid.
    restore_ = buttonOf(QStringLiteral("Restaurer"), "Btn_Restore", first, true);
    connect(restore_, &QPushButton::clicked, this, &TFrmRestoration::Btn_RestoreClick);
    l->addLayout(buttonRow({restore_}));

    QWidget *second = pageOf(pages_, "Page_Attente", l);
    l->addStretch();
    l->addWidget(textOf(waitText(), "lbl_Patienter", second));
    bar_ = new QProgressBar(second);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    bar_->setAccessibleName(waitText());
    bar_->setTextVisible(false);
    l->addWidget(bar_);
    step_ = textOf(QString(), "lbl_Etape", second);
    step_->setProperty("role", QStringLiteral("caption"));
    l->addWidget(step_);
    l->addStretch();

    QWidget *last = pageOf(pages_, "Page_Fin", l);
    auto *title = textOf(restoredTitle(), "lbl_Effectue", last);
    title->setObjectName(QStringLiteral("PageTitle"));
    l->addWidget(title);
    l->addWidget(textOf(restoredText(), "lbl_Restaure", last));
    notes_ = textOf(QString(), "lbl_Notes", last);
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(notes_);
    l->addStretch();
    close_ = buttonOf(QStringLiteral("Fermer"), "btn_Fermer", last, true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    l->addLayout(buttonRow({close_}));

    // Starts from the reset state; the caller gives the real folder when it opens the window.
    prepare(QString());
}

int TFrmRestoration::currentPage() const { return pages_->currentIndex(); }

void TFrmRestoration::prepare(const QString &folder) {
    file_.clear();
    otherKey_.clear();
    code_->clear();
    keyPanel_->hide();
    check_ = FileCheck();
    result_ = RestoreResult();
    field_->clear();
    valid_->hide();
    invalid_->hide();
    reason_->clear();
    restore_->hide();
    close_->setDefault(false);
    // Cleared first so a failed load below leaves no old key behind.
    key_.clear();
    try {
        key_ = storage::InstallConfig::load(ctx_.session.AppPath()).mainKey;
    } catch (const storage::DbError &) {
        // Without the installation's key every file is "NON-VALIDE", with the reason.
    }
    // Drops the old rows before the new count is set, so no item of an earlier listing survives.
    list_->clearContents();
    list_->setRowCount(0);
    const QList<BackupFile> files = backupFilesIn(folder);
    list_->setRowCount(int(files.size()));
    for (int r = 0; r < files.size(); ++r) {
        auto *name = new QTableWidgetItem(QFileInfo(files[r].path).fileName());
        // The full path is kept in UserRole: the selection handler and markRow match rows on it,
        // while only the file name is shown.
        name->setData(Qt::UserRole, files[r].path);
        name->setToolTip(QDir::toNativeSeparators(files[r].path));
        list_->setItem(r, FileColumn, name);
        list_->setItem(r, DateColumn, new QTableWidgetItem(files[r].modified.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
        auto *size = new QTableWidgetItem(sizeText(files[r].size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list_->setItem(r, SizeColumn, size);
        list_->setItem(r, StateColumn, new QTableWidgetItem(notCheckedText()));
    }
    // Every opening starts on the choice page, even after an earlier restoration ended on the last
    // page.
    pages_->setCurrentIndex(ChoosePage);
}

void TFrmRestoration::BrowseClick() {
    if (running_)
        return;
    // The chooser opens in the folder of the current file, or in its default folder when none is
    // chosen.
    QString dir = file_.isEmpty() ? QString() : QFileInfo(file_).absolutePath();
    const QString chosen = zud::ui::getOpenFileName(this, chooseBackupText(), dir, QStringLiteral("Sauvegarde (*.qvd_backup)"));
    if (!chosen.isEmpty())
        choose(chosen);
}

void TFrmRestoration::choose(const QString &file) {
    file_ = file;
    // A key given for an earlier file is not reused for this one.
    otherKey_.clear();
    code_->clear();
    field_->setText(QDir::toNativeSeparators(file));
    runCheck();
}

void TFrmRestoration::runCheck() {
    valid_->hide();
    invalid_->hide();
    restore_->hide();
    // While the check runs, the reason label names the step.
    reason_->setText(stageText(Stage::Check));
    setRunning(true);
    // Paints the hidden labels and the step name before the blocking check; user input is held
    // back so no click can start other work meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A check that fails in any way counts as "NON-VALIDE", with its reason.
    check_ = checkBackupFile(file_, key_, otherKey_, [](const Step &) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    setRunning(false);
    // A file chosen with "..." that is not in the list changes no row; every row with the same
    // path is marked.
    markRow(file_, check_);
    showVerdict();
}

void TFrmRestoration::showVerdict() {
    valid_->setVisible(check_.valid());
    invalid_->setVisible(!check_.valid());
    restore_->setVisible(check_.valid());
    QString why = check_.reason;
    // A valid backup opened with another key gets a fixed explanation in place of the check's
    // reason.
    if (check_.valid() && check_.otherKey)
        why = QStringLiteral("Sauvegarde d'une autre installation, ouverte avec la clé donnée.");
    reason_->setText(why);
    keyPanel_->setVisible(check_.verdict == Verdict::OtherKey || check_.otherKey);
}

void TFrmRestoration::markRow(const QString &file, const FileCheck &check) {
    for (int r = 0; r < list_->rowCount(); ++r)
        if (list_->item(r, FileColumn)->data(Qt::UserRole).toString() == file) {
            // The label is coloured with the palette's success colour when valid, danger
            // otherwise.
            auto *state = new zud::ui::PaletteTextItem<QTableWidgetItem>(check.label(),
                                                                         check.valid() ? &Palette::success : &Palette::danger);
            state->setToolTip(check.reason);
            list_->setItem(r, StateColumn, state);
        }
}

void TFrmRestoration::useRecoveryCode() {
    if (file_.isEmpty() || running_)
        return;
    QString error;
    const QByteArray key = keyFromRecoveryCode(code_->text(), &error);
    // An empty key means the code was refused; the error is shown escaped and the previous key
    // stays.
    if (key.isEmpty()) {
        zud::ui::As_MSG(shell::literal(error), true, this);
        return;
    }
    otherKey_ = key;
    runCheck();
}

void TFrmRestoration::useKeyFile() {
    if (file_.isEmpty() || running_)
        return;
    const QString chosen = zud::ui::getOpenFileName(this, QStringLiteral("Fichier de clé"), QString(),
                                                    QStringLiteral("Fichier de clé (*.conf)"));
    if (chosen.isEmpty())
        return;
    QByteArray key;
    // When the read fails, otherKey_ is left as it was and no check runs.
    if (!zud::ui::guardedRead(this, [&] { key = keyFromKeyFile(chosen); }))
        return;
    otherKey_ = key;
    runCheck();
}

void TFrmRestoration::Btn_RestoreClick() {
    // Only a file whose last check is valid can be restored, and never while work runs.
    if (running_ || !check_.valid())
        return;
    setRunning(true);
    // 0 to 1000 matches the thousandths that showProgress reports.
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    step_->clear();
    pages_->setCurrentIndex(WaitPage);
    // Shows the wait page before the restoration blocks the GUI thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    RestoreRequest request;
    request.file = file_;
    request.otherKey = otherKey_;
    request.at = QDateTime::currentDateTime();
    request.progress = showProgress(bar_, step_);
    // ran is false when the work did not finish normally; result_ then keeps its earlier value.
    const bool ran = zud::ui::guarded(this, [&] { result_ = DoRestoreDB(ctx_.session.database(), request); });
    setRunning(false);
    // Whatever happened, the lists are read again from the database now in use.
    if (ctx_.session.database().isOpen()) {
        zud::ui::guardedRead(this, [&] { ctx_.session.reloadPermissions(); });
        ctx_.refresh.RefreshDATABASE();
    }
    // Success ends on the last page, with the restoration's notes and the path of the copy of the
    // replaced database, and Fermer becomes the button Enter presses.
    if (ran && result_.restored()) {
        QStringList notes = result_.notes;
        if (!result_.safetyCopy.isEmpty())
            notes << QStringLiteral("La base de données remplacée est gardée dans %1")
                         .arg(QDir::toNativeSeparators(result_.safetyCopy));
        notes_->setText(notes.join(u'\n'));
        pages_->setCurrentIndex(DonePage);
        close_->setDefault(true);
        close_->setFocus();
        return;
    }
    pages_->setCurrentIndex(ChoosePage);
    // When the work did not finish, no message is added here.
    if (!ran)
        return;
    // A refusal carries its own check, which replaces the current one so the row and the verdict
    // show why.
    if (result_.outcome == RestoreResult::Outcome::Refused) {
        check_ = result_.check;
        markRow(file_, check_);
        showVerdict();
    }
    // A stopped restoration shows no message; any other failure shows its reason line by line.
    if (result_.outcome != RestoreResult::Outcome::Stopped)
        zud::ui::As_MSG(QStringLiteral("<b>La restauration n'a pas été faite.</b><br>") + messageLines(result_.reason), true,
                        this);
}

bool TFrmRestoration::eventFilter(QObject *o, QEvent *e) {
    // A click in the file field acts as "...".
    if (o == field_ && e->type() == QEvent::MouseButtonPress) {
        BrowseClick();
        // The press is consumed, so the field never takes the click itself.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TFrmRestoration::keyPressEvent(QKeyEvent *e) {
    // Enter presses the focused button only: "Restaurer" is never pressed by Enter from the list.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && zud::ui::pressFocusedButton(this))
        return;
    QDialog::keyPressEvent(e);
}

void TFrmRestoration::reject() {
    // While work runs, Escape and the title bar's close do nothing.
    if (!running_)
        QDialog::reject();
}

void TFrmRestoration::setRunning(bool on) {
    running_ = on;
    // Hides the close mark so the window shows it cannot be closed during the work.
    titleBar_->closeButton()->setVisible(!on);
}

} // namespace zud::backup::ui
