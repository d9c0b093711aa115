#pragma once
// Code 128 barcodes as vector bars (zint's vector output): drawn as filled rectangles at any
// size, never as a scaled picture, so a label prints sharp on a 203 dpi thermal printer.
#include <QRectF>
#include <QString>
#include <vector>

namespace zud::printing {

struct BarcodeBars {
    QSizeF size;              // the whole symbol, quiet zones included, in zint's units
    std::vector<QRectF> bars; // the dark bars, in the same units
    QString error;            // why nothing could be encoded (empty value, characters Code 128 lacks)
    bool isValid() const { return error.isEmpty() && !bars.empty(); }
};

// The Code 128 symbol of `value` with its quiet zones, without human-readable text.
BarcodeBars code128(const QString &value);

} // namespace zud::printing
