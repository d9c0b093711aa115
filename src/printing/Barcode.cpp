/*
 * Encodes the trimmed value as a Code 128 symbol with zint's vector output and copies the symbol's
 * rectangles into BarcodeBars. Every failure returns a record with only `error` set, so callers
 * check isValid before drawing.
 */
#include "printing/Barcode.h"

#include <memory>
#include <zint.h>

namespace zud::printing {

BarcodeBars code128(const QString &value) {
    BarcodeBars out;
    const QByteArray data = value.trimmed().toUtf8();
    if (data.isEmpty()) {
        out.error = QStringLiteral("Code barre vide");
        return out;
    }
    // The unique_ptr passes the symbol to ZBarcode_Delete on every return below, error returns
    // included.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        out.error = QStringLiteral("Mémoire insuffisante");
        return out;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->input_mode = UNICODE_MODE;
    // The last argument is the rotation angle; 0 keeps the bars upright.
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                                     int(data.size()), 0);
    // zint return codes below ZINT_ERROR are warnings, so the symbol is still used in that case.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        out.error = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    out.size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        out.bars.emplace_back(r->x, r->y, r->width, r->height);
    return out;
}

} // namespace zud::printing
