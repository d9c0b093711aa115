#include "shell/ui/Look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QIconEngine>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <utility>
#include <vector>

namespace zud::ui {

namespace {

bool isNameChar(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// "#AARRGGBB" as the sheets read a translucent colour; "#RRGGBB" as it is.
QString sheetColour(const QString &value) {
    const QColor c(value);
    if (value.size() != 9 || !c.isValid())
        return value;
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

bool g_lookInstalled = false;

// Sets the application's sheet made with the current palette. Qt re-polishes a
// widget once per styled ancestor when the application's sheet replaces another (about a
// second with the main window's pages); removed first and then set, each widget is polished
// once (0.15 s).
void setApplicationSheet() {
    if (!g_lookInstalled)
        return;
    const QString sheet = applicationStyleSheet(Palette::current());
    if (qApp->styleSheet() == sheet)
        return;
    if (!qApp->styleSheet().isEmpty())
        qApp->setStyleSheet(QString());
    qApp->setStyleSheet(sheet);
}

struct Hook {
    QPointer<QObject> context;
    std::function<void()> redo;
};
std::vector<Hook> &hooks() {
    static std::vector<Hook> h;
    return h;
}

// Fades disabled buttons: a rule colouring a button would otherwise paint it the same
// enabled or not.
class DisabledLook : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::EnabledChange || e->type() == QEvent::Polish)
            if (auto *b = qobject_cast<QAbstractButton *>(o))
                update(b);
        return false;
    }
    static void update(QAbstractButton *b) {
        QGraphicsEffect *ours = b->graphicsEffect();
        if (ours && ours->objectName() != QLatin1String("disabledLook"))
            return; // someone else's effect
        if (!b->isEnabled() && !ours) {
            auto *fade = new QGraphicsOpacityEffect(b);
            fade->setObjectName(QStringLiteral("disabledLook"));
            fade->setOpacity(0.45);
            b->setGraphicsEffect(fade);
        } else if (b->isEnabled() && ours) {
            b->setGraphicsEffect(nullptr);
        }
    }
};

// An icon made again from the palette when the palette has changed since it was made.
class PaletteIconEngine : public QIconEngine {
public:
    explicit PaletteIconEngine(std::function<QIcon(const Palette &)> make) : make_(std::move(make)) {}
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override { return icon().pixmap(size, mode, state); }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return icon().availableSizes(mode, state); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("zudPaletteIcon"); }
    QIconEngine *clone() const override { return new PaletteIconEngine(make_); }

private:
    const QIcon &icon() {
        if (!made_ || generation_ != Palette::generation()) {
            icon_ = make_(Palette::current());
            generation_ = Palette::generation();
            made_ = true;
        }
        return icon_;
    }
    std::function<QIcon(const Palette &)> make_;
    QIcon icon_;
    quint64 generation_ = 0;
    bool made_ = false;
};

// The picture of a label drawn from the palette (setPalettePixmap).
class PalettePixmap : public QObject {
public:
    explicit PalettePixmap(QLabel *label) : QObject(label), label_(label) { setObjectName(name()); }
    static QString name() { return QStringLiteral("zudPalettePixmap"); }
    std::function<QPixmap(const Palette &)> make;
    void show() { label_->setPixmap(make(Palette::current())); }

private:
    QLabel *label_;
};

// As the style sheet does when it changes: the rules matched again, and the widget told (a
// frame takes its new border's width).
void repolish(QWidget *w) {
    QStyle *s = w->style();
    s->unpolish(w);
    s->polish(w);
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(w, &changed);
    w->update();
}

} // namespace

QString fillColours(const QString &rules, const Palette &palette) {
    QString out;
    out.reserve(rules.size() + rules.size() / 4);
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QChar c = rules[i];
        if (c != u'$') {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < rules.size() && isNameChar(rules[j]))
            ++j;
        const QString colour = palette.value(QStringView(rules).mid(i + 1, j - i - 1));
        if (colour.isEmpty()) {
            out += c;
            continue;
        }
        out += sheetColour(colour);
        i = j - 1;
    }
    return out;
}

void installApplicationLook() {
    if (g_lookInstalled || !qApp)
        return;
    g_lookInstalled = true;
    qApp->installEventFilter(new DisabledLook(qApp));
    setApplicationSheet();
}

void applyPalette(const Palette &palette) {
    Palette::setCurrent(palette);
    setApplicationSheet();
    // What paints with the palette (delegates, paint events, palette icons) paints again.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->update();
    std::vector<Hook> &h = hooks();
    std::erase_if(h, [](const Hook &k) { return !k.context; });
    const std::vector<Hook> now = h; // a hook may add others
    for (const Hook &k : now)
        if (k.context)
            k.redo();
}

void onPaletteChange(QObject *context, std::function<void()> redo) { hooks().push_back({context, std::move(redo)}); }

void setStyleProperty(QWidget *w, const char *name, const QVariant &value, bool withChildren) {
    if (w->property(name) == value)
        return;
    w->setProperty(name, value);
    repolish(w);
    if (withChildren)
        for (QWidget *c : w->findChildren<QWidget *>())
            repolish(c);
}

void setPalettePixmap(QLabel *label, std::function<QPixmap(const Palette &)> make) {
    auto *holder = static_cast<PalettePixmap *>(label->findChild<QObject *>(PalettePixmap::name(), Qt::FindDirectChildrenOnly));
    if (!holder) {
        holder = new PalettePixmap(label);
        onPaletteChange(holder, [holder] { holder->show(); });
    }
    holder->make = std::move(make);
    holder->show();
}

QIcon paletteIcon(std::function<QIcon(const Palette &)> make) { return QIcon(new PaletteIconEngine(std::move(make))); }

} // namespace zud::ui
