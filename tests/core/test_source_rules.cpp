// Rules the program's sources keep: every colour value is written once, in the palette
// (storage/Palette.h), so that changing the palette changes every colour; and the core
// (storage and each subsystem's rules, the zud_core library) includes nothing from a ui/
// folder, so that the creation tool and the core tests never need the widgets.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

const QString kSources = QStringLiteral(ZUD_SOURCE_DIR "/src/");

// Each source file of src/, by its path below src/ ("shell/ui/Look.cpp").
QStringList sourceFiles() {
    QStringList files;
    QDirIterator it(kSources, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(kSources.size());
    files.sort();
    return files;
}

// "file:line: text" of each line of `file` that `pattern` matches.
QStringList linesMatching(const QString &file, const QRegularExpression &pattern) {
    QStringList found;
    QFile f(kSources + file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {file + QStringLiteral(": unreadable")};
    QTextStream in(&f);
    int n = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++n;
        if (pattern.match(line).hasMatch())
            found << QStringLiteral("%1:%2: %3").arg(file).arg(n).arg(line.trimmed());
    }
    return found;
}

} // namespace

TEST(SourceRules, ColourValuesAreWrittenInThePaletteOnly) {
    // "#RRGGBB" / "#AARRGGBB", rgb() / rgba(), Qt's named colours, a colour made from numbers.
    const QRegularExpression colour(QStringLiteral(
        R"((#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?\b)|\brgba?\s*\(\s*[0-9]|\bQt::(white|black|red|green|blue|cyan|magenta|)"
        R"(yellow|gray|darkGray|lightGray|darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow)\b|)"
        R"(\bQColor\s*(\w+\s*)?[({]\s*[0-9]|QColor::from(Rgb|Hsv|Hsl|Cmyk)|QColorConstants::)"));
    QStringList found;
    for (const QString &file : sourceFiles())
        if (file != QLatin1String("storage/Palette.h"))
            found << linesMatching(file, colour);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(SourceRules, TheCoreIncludesNothingFromTheUserInterface) {
    const QRegularExpression uiInclude(QStringLiteral(R"(^\s*#\s*include\s*["<][^">]*/ui/)"));
    QStringList found;
    for (const QString &file : sourceFiles()) {
        const QStringList parts = file.split(u'/');
        // The core: src/<folder>/<file>, the application's start-up (src/app) aside.
        if (parts.size() == 2 && parts[0] != QLatin1String("app"))
            found << linesMatching(file, uiInclude);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
