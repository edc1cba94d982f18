#include "ado/FormatoResultado.h"

#include "ado/Constantes.h"
#include "ado/Errores.h"
#include "ado/Recordset.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace ado {

namespace {

constexpr int kAnchoMaximo = 60;  // a wider value is cut in the table, never in TSV

bool esNumerico(int tipo) {
    switch (tipo) {
        case adSmallInt:
        case adInteger:
        case adSingle:
        case adDouble:
        case adCurrency:
        case adDecimal:
        case adTinyInt:
        case adUnsignedTinyInt:
        case adBigInt:
        case adNumeric:
        case adBoolean:
            return true;
        default:
            return false;
    }
}

// TSV keeps one row per line: tabs, line breaks and backslashes are escaped.
QString escaparTsv(const QString& t) {
    QString r;
    r.reserve(t.size());
    for (const QChar c : t) {
        if (c == u'\\') {
            r += QLatin1String("\\\\");
        } else if (c == u'\t') {
            r += QLatin1String("\\t");
        } else if (c == u'\n') {
            r += QLatin1String("\\n");
        } else if (c == u'\r') {
            r += QLatin1String("\\r");
        } else {
            r += c;
        }
    }
    return r;
}

// A table cell is one line: line breaks and tabs become blanks.
QString enUnaLinea(QString t) {
    for (QChar& c : t) {
        if (c == u'\n' || c == u'\r' || c == u'\t') {
            c = u' ';
        }
    }
    if (t.size() > kAnchoMaximo) {
        t = t.left(kAnchoMaximo - 3) + QStringLiteral("...");
    }
    return t;
}

QString lineaTabla(const QStringList& celdas, const std::vector<int>& anchos,
                   const std::vector<bool>& derecha) {
    QStringList partes;
    for (qsizetype i = 0; i < celdas.size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        partes << (derecha[k] ? celdas[i].rightJustified(anchos[k])
                              : celdas[i].leftJustified(anchos[k]));
    }
    QString linea = partes.join(u' ');
    while (linea.endsWith(u' ')) {
        linea.chop(1);
    }
    return linea;
}

QString cuenta(long n) {
    return QStringLiteral("(%1 %2)\n")
        .arg(n)
        .arg(n == 1 ? QStringLiteral("fila afectada") : QStringLiteral("filas afectadas"));
}

int nivel(long nativo) {
    switch (nativo) {
        case 4060:
            return 11;
        case 2601:
        case 2627:
        case 18456:
            return 14;
        case 102:
            return 15;
        default:
            return 16;
    }
}

}  // namespace

QString textoValor(const QVariant& valor, int tipoAdo) {
    if (valor.isNull() || !valor.isValid()) {
        return QStringLiteral("NULL");
    }
    switch (valor.typeId()) {
        case QMetaType::QDateTime:
            return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        case QMetaType::QDate:
            return valor.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::Bool:
            return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::QByteArray:
            return QStringLiteral("0x") +
                   QString::fromLatin1(valor.toByteArray().toHex().toUpper());
        case QMetaType::Double:
        case QMetaType::Float:
            if (tipoAdo == adCurrency) {
                return QString::number(valor.toDouble(), 'f', 4);
            }
            return QString::number(valor.toDouble(), 'g', 15);
        default:
            return valor.toString();
    }
}

QString renderizarResultado(Recordset& rs, long afectadas, FormatoSalida formato) {
    if (rs.State() != adStateOpen) {
        if (formato == FormatoSalida::Tsv || afectadas < 0) {
            return {};
        }
        return cuenta(afectadas);
    }
    Fields campos = rs.fields();
    const int n = campos.Count();
    QStringList cabecera;
    std::vector<int> tipos;
    for (int i = 0; i < n; ++i) {
        cabecera << campos[i].Name();
        tipos.push_back(campos[i].Type());
    }
    std::vector<QStringList> filas;
    while (!rs.EOF_()) {
        QStringList fila;
        for (int i = 0; i < n; ++i) {
            fila << textoValor(campos[i].Value(), tipos[static_cast<std::size_t>(i)]);
        }
        filas.push_back(std::move(fila));
        rs.MoveNext();
    }

    QString salida;
    if (formato == FormatoSalida::Tsv) {
        QStringList linea;
        for (const QString& c : cabecera) {
            linea << escaparTsv(c);
        }
        salida += linea.join(u'\t') + u'\n';
        for (const QStringList& fila : filas) {
            linea.clear();
            for (const QString& c : fila) {
                linea << escaparTsv(c);
            }
            salida += linea.join(u'\t') + u'\n';
        }
        return salida;
    }

    std::vector<int> anchos;
    std::vector<bool> derecha;
    for (int i = 0; i < n; ++i) {
        cabecera[i] = enUnaLinea(cabecera[i]);
        anchos.push_back(static_cast<int>(cabecera[i].size()));
        derecha.push_back(esNumerico(tipos[static_cast<std::size_t>(i)]));
    }
    for (QStringList& fila : filas) {
        for (int i = 0; i < n; ++i) {
            fila[i] = enUnaLinea(fila[i]);
            auto& ancho = anchos[static_cast<std::size_t>(i)];
            ancho = std::max(ancho, static_cast<int>(fila[i].size()));
        }
    }
    QStringList rayas;
    for (int ancho : anchos) {
        rayas << QString(ancho, u'-');
    }
    salida += lineaTabla(cabecera, anchos, derecha) + u'\n';
    salida += rayas.join(u' ') + u'\n';
    for (const QStringList& fila : filas) {
        salida += lineaTabla(fila, anchos, derecha) + u'\n';
    }
    salida += u'\n' + cuenta(static_cast<long>(filas.size()));
    return salida;
}

QString renderizarErrores(const Errors& errores) {
    QString salida;
    for (const Error& e : errores) {
        if (e.NativeError != 0) {
            salida += QStringLiteral("Msg %1, Level %2, State 1: %3\n")
                          .arg(e.NativeError)
                          .arg(nivel(e.NativeError))
                          .arg(e.Description);
        } else {
            salida += e.Description + u'\n';
        }
    }
    return salida;
}

}  // namespace ado
