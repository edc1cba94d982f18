#include "ado/ConversionValor.h"

#include "ado/Constantes.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace ado {

namespace {

bool esTexto(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

std::optional<QVariant> aBooleano(const QVariant& v) {
    if (esTexto(v)) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("verdadero"), Qt::CaseInsensitive) == 0) {
            return QVariant(true);
        }
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("falso"), Qt::CaseInsensitive) == 0) {
            return QVariant(false);
        }
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
        return QVariant(d != 0.0);
    }
    if (v.canConvert<double>()) {
        return QVariant(v.toDouble() != 0.0);
    }
    return std::nullopt;
}

std::optional<double> aDoble(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) {
        return v.toBool() ? -1.0 : 0.0;  // the runtime's True
    }
    bool ok = false;
    const double d = esTexto(v) ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (ok) {
        return d;
    }
    if (esTexto(v)) {
        // The workstation's own decimal separator, as a typed-in value has it.
        const double local = QLocale().toDouble(v.toString().trimmed(), &ok);
        if (ok) {
            return local;
        }
    }
    return std::nullopt;
}

std::optional<QVariant> aEntero(const QVariant& v, double minimo, double maximo) {
    const auto d = aDoble(v);
    if (!d || std::isnan(*d)) {
        return std::nullopt;
    }
    const double r = std::round(*d);
    if (r < minimo || r > maximo) {
        return std::nullopt;
    }
    return QVariant(static_cast<qlonglong>(r));
}

std::optional<QVariant> aFecha(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        return v;
    }
    if (v.typeId() == QMetaType::QDate) {
        return QVariant(v.toDate().startOfDay());
    }
    if (esTexto(v)) {
        const QString t = v.toString().trimmed();
        for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                              "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                              "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "dd/MM/yy HH:mm", "dd/MM/yy"}) {
            QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
            if (dt.isValid()) {
                if (dt.date().year() < 1930) {
                    dt = dt.addYears(100);  // two-digit years read as the runtime does
                }
                return QVariant(dt);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QVariant> convertirAlTipo(const QVariant& valor, int tipoAdo) {
    if (valor.isNull() || !valor.isValid()) {
        return QVariant();
    }
    switch (tipoAdo) {
        case adBoolean:
            return aBooleano(valor);
        case adTinyInt:
            return aEntero(valor, -128, 127);
        case adUnsignedTinyInt:
            return aEntero(valor, 0, 255);
        case adSmallInt:
            return aEntero(valor, -32768, 32767);
        case adInteger:
            return aEntero(valor, -2147483648.0, 2147483647.0);
        case adBigInt:
            return aEntero(valor, -9.2e18, 9.2e18);
        case adSingle:
        case adDouble:
        case adCurrency:
        case adDecimal:
        case adNumeric: {
            const auto d = aDoble(valor);
            return d ? std::optional<QVariant>(QVariant(*d)) : std::nullopt;
        }
        case adDate:
        case adDBDate:
        case adDBTimeStamp:
            return aFecha(valor);
        case adChar:
        case adWChar:
        case adVarChar:
        case adVarWChar:
        case adLongVarChar:
        case adLongVarWChar:
        case adBSTR:
            if (valor.typeId() == QMetaType::Bool) {
                return QVariant(valor.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            }
            return QVariant(valor.toString());
        case adBinary:
        case adVarBinary:
        case adLongVarBinary:
            return QVariant(valor.toByteArray());
        default:
            return valor;
    }
}

}  // namespace ado
