/*
 * Keeps the one process-wide palette in a function-local static, built on first use, beside a
 * generation counter that only setCurrent raises. value finds a colour by testing the name against
 * each field of the colour list in turn.
 */
#include "storage/Palette.h"

namespace zud {

namespace {
Palette &currentPalette() {
    static Palette p;
    return p;
}
quint64 g_generation = 0;
} // namespace

QString Palette::value(QStringView name) const {
#define ZUD_PALETTE_LOOKUP(field, v)                                                                                             \
    if (name == QLatin1String(#field))                                                                                           \
        return field;
    ZUD_PALETTE_COLOURS(ZUD_PALETTE_LOOKUP)
#undef ZUD_PALETTE_LOOKUP
    return {};
}

const Palette &Palette::current() { return currentPalette(); }

void Palette::setCurrent(const Palette &palette) {
    currentPalette() = palette;
    ++g_generation;
}

quint64 Palette::generation() { return g_generation; }

} // namespace zud
