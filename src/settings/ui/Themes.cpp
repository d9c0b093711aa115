/*
 * Shows the stored colour themes as a list of two-colour swatches and applies the one picked. A
 * double click or Enter on a row calls AS_Themecolor with the row's Stylish_ID, which saves it as
 * the logged-in user's theme and then asks the shell to apply it. The "+" button opens
 * TfThemePerso modally. Its preview repaints on every keystroke, and it checks the pair with
 * themeRefusal before it accepts. Back in the palette, the new theme is added, the list is read
 * again, and the new theme is applied.
 */
#include "settings/ui/Themes.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/Icons.h"
#include "shell/ui/Look.h"
#include "shell/ui/TitleBar.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::settings::ui {

void AS_Themecolor(zud::ui::AppContext &ctx, QWidget *parent, qint64 stylishId) {
    const qint64 user = ctx.session.CurrentUser;
    // Only a logged-in user (id above 0) gets the choice stored, and only when it differs from the
    // session's current theme. applyTheme below runs in either case, for example when the current
    // theme is chosen again.
    if (user > 0 && stylishId != ctx.session.CurrentStylish)
        zud::ui::guarded(parent, [&] { setUserTheme(ctx.db(), user, stylishId); });
    // The shell callback may be unset; the choice is then only stored.
    if (ctx.actions.applyTheme)
        ctx.actions.applyTheme(int(stylishId));
}

// The colours are the theme's own, shown as its content: they do not follow the palette.
QIcon themeSwatch(const QString &primary, const QString &secondary) {
    // The 44×22 size matches the icon size the theme list sets. Each colour is a 21-pixel square
    // drawn at a half-pixel offset, so the one-pixel outline falls on whole pixels: 0.5..21.5 and
    // 22.5..43.5, both inside the pixmap.
    QPixmap pm(44, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the outline follows the current palette; the two fills are the theme's own colours.
    p.setPen(QColor(Palette::current().borderStrong));
    p.setBrush(QColor(primary));
    p.drawRoundedRect(QRectF(0.5, 0.5, 21, 21), 3, 3);
    p.setBrush(QColor(secondary));
    p.drawRoundedRect(QRectF(22.5, 0.5, 21, 21), 3, 3);
    p.end();
    QIcon icon(pm);
    icon.addPixmap(pm, QIcon::Selected); // the colours as they are, not tinted as a selection
    return icon;
}

// ------------------------------------------------------------------ preview

ThemePreview::ThemePreview(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ThemePreview"));
    setAccessibleName(QStringLiteral("Aperçu du thème"));
    // A height of 96 holds the 30-pixel title band and the 32-pixel menu band, with palette
    // surface below them.
    setMinimumSize(300, 96);
}

void ThemePreview::setColours(const QString &primary, const QString &secondary) {
    primary_ = primary;
    secondary_ = secondary;
    // The title bar shows the secondary colour and the menu bar the primary one, so `secondary`
    // fills %1.
    setAccessibleDescription(QStringLiteral("Barre de titre %1, barre de menu %2").arg(secondary, primary));
    update();
}

void ThemePreview::paintEvent(QPaintEvent *) {
    const Palette &pal = Palette::current();
    QPainter p(this);
    // The rectangle is shrunk by one pixel so the outline drawn at the end stays inside the
    // widget.
    const QRect all = rect().adjusted(0, 0, -1, -1);
    p.fillRect(all, QColor(pal.surface));
    const int titleH = 30, menuH = 32;
    const QRect title(all.left(), all.top(), all.width(), titleH);
    // The menu band starts on the row after the title band. At 96 pixels high, rows 0–29 are the
    // title, rows 30–61 the menu, and the rest is surface.
    const QRect menu(all.left(), title.bottom() + 1, all.width(), menuH);
    p.fillRect(title, QColor(secondary_));
    p.fillRect(menu, QColor(primary_));
    // Both bars draw their text in the palette's onAccent colour, whatever the theme's colours
    // are.
    p.setPen(QColor(pal.onAccent));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(title.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Zudmantel"));
    p.drawText(title.adjusted(10, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("—   ☐   ✕"));
    f.setBold(false);
    p.setFont(f);
    int x = menu.left() + 10;
    // Each entry's cell is its text advance plus 20, giving 10 pixels of padding on each side. A
    // 40-pixel word takes a 60-pixel cell, and the next word starts 60 pixels further on.
    for (const QString &entry : {QStringLiteral("MENU"), QStringLiteral("ATELIER"), QStringLiteral("COMPTES")}) {
        const int w = p.fontMetrics().horizontalAdvance(entry) + 20;
        p.drawText(QRect(x, menu.top(), w, menu.height()), Qt::AlignCenter, entry);
        x += w;
    }
    p.setPen(QColor(pal.border));
    p.setBrush(Qt::NoBrush);
    // The outline is drawn last so the bands do not cover it.
    p.drawRect(all);
}

// ------------------------------------------------------------------ TfThemePerso

TfThemePerso::TfThemePerso(zud::ui::AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TfThemePerso"));
    setWindowTitle(QStringLiteral("Ajouter un Thème"));
    setModal(true);
    setProperty("role", QStringLiteral("editor"));
    auto *outer = new QVBoxLayout(this);
    // The one-pixel outer margins leave a band around the title bar and content of this frameless
    // dialog.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    zud::ui::TitleBar *title = zud::ui::formTitleBar(this);
    title->followWindowTitle(this);
    outer->addWidget(title);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 16, 20, 16);
    content->setSpacing(12);
    outer->addLayout(content);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    // Builds one row: a colour field plus its "..." chooser. The chooser is handed back through
    // `pick`. The field gets this dialog as its event filter for double clicks, and every text
    // change repaints the preview.
    auto colourRow = [&](const char *name, const QString &initial, const QString &label, const QString &what,
                         QPushButton *&pick) {
        auto *edit = new QLineEdit(initial, this);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(what);
        edit->setToolTip(QStringLiteral("« #RRGGBB » ; double-cliquez pour choisir la couleur"));
        edit->setMaxLength(27);
        edit->installEventFilter(this);
        pick = new QPushButton(QStringLiteral("..."), this);
        pick->setObjectName(QStringLiteral("btn_") + QLatin1String(name));
        pick->setAccessibleName(QStringLiteral("Choisir la ") + what.toLower());
        pick->setToolTip(pick->accessibleName());
        // A focused chooser button does not take Enter, so Enter still reaches the default
        // "Ajouter".
        pick->setAutoDefault(false);
        connect(pick, &QPushButton::clicked, this, [this, edit] { chooseColour(edit); });
        connect(edit, &QLineEdit::textChanged, this, &TfThemePerso::showPreview);
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(pick);
        auto *l = new QLabel(label, this);
        l->setBuddy(edit);
        form->addRow(l, row);
        return edit;
    };
    const Palette builtIn; // the dialog's first colours are texts: not repainted with the palette
    col1_ = colourRow("COL1", builtIn.newThemePrimary, QStringLiteral("Couleur principale :"),
                      QStringLiteral("Couleur principale"), pick1_);
    col2_ = colourRow("COL2", builtIn.newThemeSecondary, QStringLiteral("Couleur secondaire :"),
                      QStringLiteral("Couleur secondaire"), pick2_);
    content->addLayout(form);
    content->addWidget(new QLabel(QStringLiteral("Aperçu :"), this));
    preview_ = new ThemePreview(this);
    content->addWidget(preview_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Annuler"), this);
    cancel_->setObjectName(QStringLiteral("btn_Annuler"));
    add_ = new QPushButton(QStringLiteral("Ajouter"), this);
    add_->setObjectName(QStringLiteral("btn_Ajouter"));
    add_->setProperty("role", QStringLiteral("primary"));
    // As the default button, "Ajouter" receives Enter pressed in either colour field.
    add_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(add_);
    content->addLayout(buttons);
    connect(add_, &QPushButton::clicked, this, &TfThemePerso::btn_AjouterClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The starting texts fire no textChanged, so the preview is painted once here.
    showPreview();
}

// Surrounding blanks are ignored for the preview, for the refusal check and for the colours the
// caller stores.
QString TfThemePerso::primaryText() const { return col1_->text().trimmed(); }
QString TfThemePerso::secondaryText() const { return col2_->text().trimmed(); }

void TfThemePerso::showPreview() { preview_->setColours(typedColor(primaryText()), typedColor(secondaryText())); }

void TfThemePerso::chooseColour(QLineEdit *field) {
    const QString caption = field == col1_ ? QStringLiteral("Couleur principale") : QStringLiteral("Couleur secondaire");
    // The chooser opens on the field's current colour. When it returns no colour, the field is
    // left as it was.
    if (const auto c = zud::ui::askColor(QColor(typedColor(field->text())), caption, this)) {
        // Sets "#RRGGBB" in upper case, the form the tooltip asks for. setText fires textChanged,
        // which updates the preview.
        field->setText(c->name(QColor::HexRgb).toUpper());
        field->setFocus();
    }
}

bool TfThemePerso::eventFilter(QObject *o, QEvent *e) {
    // The double click is consumed, so the field does not also select a word.
    if (e->type() == QEvent::MouseButtonDblClick && (o == col1_ || o == col2_)) {
        chooseColour(static_cast<QLineEdit *>(o));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfThemePerso::btn_AjouterClick() {
    std::optional<QString> refusal;
    // If the check cannot read the database, the dialog stays open with nothing changed.
    if (!zud::ui::guardedRead(this, [&] { refusal = themeRefusal(ctx_.db(), primaryText(), secondaryText()); }))
        return;
    if (refusal) {
        zud::ui::As_MSG(*refusal, true, this);
        // The secondary field is focused only when the primary is a valid colour and the secondary
        // is not. In every other case, such as both invalid or both valid but refused, the primary
        // field is focused.
        QLineEdit *field = isTypedColor(primaryText()) && !isTypedColor(secondaryText()) ? col2_ : col1_;
        field->setFocus();
        field->selectAll();
        return;
    }
    // The dialog only closes with OK; the caller stores the theme.
    accept();
}

// ------------------------------------------------------------------ P_ThemeColor

ThemePalette::ThemePalette(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("P_ThemeColor"));
    setAccessibleName(QStringLiteral("Thèmes"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(14, 12, 14, 14);
    lay->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Couleur:"), this);
    title->setObjectName(QStringLiteral("ThemeTitle"));
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("btn_AddTheme"));
    add_->setIcon(zud::ui::lineIcon(QStringLiteral("plus"), &Palette::onAccent));
    add_->setAccessibleName(QStringLiteral("Ajouter un thème"));
    add_->setToolTip(add_->accessibleName());
    add_->setProperty("role", QStringLiteral("primary"));
    // Pressing Enter on the list must not trigger this button.
    add_->setAutoDefault(false);
    head->addWidget(title);
    head->addStretch();
    head->addWidget(add_);
    lay->addLayout(head);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ThemeList"));
    list_->setAccessibleName(QStringLiteral("Thèmes"));
    list_->setIconSize(QSize(44, 22));
    // The list's Enter key is filtered to apply the current theme.
    list_->installEventFilter(this);
    lay->addWidget(list_, 1);
    auto *hint = new QLabel(QStringLiteral("Double-clic ou Entrée : appliquer le thème.\n« + » : ajouter un thème."), this);
    hint->setProperty("role", QStringLiteral("hint"));
    hint->setWordWrap(true);
    lay->addWidget(hint);
    // Focusing the palette puts the keyboard in the list.
    setFocusProxy(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, &ThemePalette::choose);
    connect(add_, &QPushButton::clicked, this, &ThemePalette::btn_AddThemeClick);
}

void ThemePalette::reload() {
    std::vector<Theme> themes;
    // If reading fails, the list keeps its previous rows.
    if (!zud::ui::guardedRead(this, [&] { themes = loadThemes(ctx_.db()); }))
        return;
    list_->clear();
    for (const Theme &t : themes) {
        auto *item = new QListWidgetItem(themeSwatch(t.primary, t.secondary), t.primary + QStringLiteral("  ") + t.secondary);
        // choose() reads the theme id back from this role.
        item->setData(Qt::UserRole, t.Stylish_ID);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("Thème %1 et %2").arg(t.primary, t.secondary));
        list_->addItem(item);
        if (t.Stylish_ID == ctx_.session.CurrentStylish)
            list_->setCurrentItem(item);
    }
    // When no row is the session's theme, the first row is made current so that Enter has a
    // target.
    if (!list_->currentItem() && list_->count() > 0)
        list_->setCurrentRow(0);
}

void ThemePalette::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The themes are read on every show, so the list and its current row are fresh each time the
    // palette appears.
    reload();
}

bool ThemePalette::eventFilter(QObject *o, QEvent *e) {
    if (o == list_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Enter is consumed only when a row is current; otherwise it goes on to the default
        // handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentItem()) {
            choose(list_->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void ThemePalette::choose(QListWidgetItem *item) {
    if (item)
        AS_Themecolor(ctx_, this, item->data(Qt::UserRole).toLongLong());
}

void ThemePalette::btn_AddThemeClick() {
    TfThemePerso dialog(ctx_, window());
    // Any result other than OK adds nothing.
    if (zud::ui::ShowFFform(&dialog, window()) != zud::ui::mrOk)
        return;
    std::optional<qint64> id = zud::ui::guarded(
        this, [&] { return addTheme(ctx_.db(), dialog.primaryText(), dialog.secondaryText()); });
    // An empty id means adding failed inside guarded, and nothing is applied.
    if (!id)
        return;
    // The list is read again before applying, so the new theme is among its rows.
    reload();
    AS_Themecolor(ctx_, this, *id);
}

} // namespace zud::settings::ui
