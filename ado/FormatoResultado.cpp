#include "ado/FormatoResultado.h"

#include "ado/Constantes.h"
#include "ado/Errores.h"
#include "ado/ErroresConocidos.h"
#include "ado/Proveedor.h"
#include "ado/Recordset.h"

#include <QDateTime>
#include <QRegularExpression>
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

}  // namespace

QString textoValor(const QVariant& valor, int tipoAdo, int escala) {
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
            if ((tipoAdo == adNumeric || tipoAdo == adDecimal) && escala >= 0 && escala <= 38) {
                return QString::number(valor.toDouble(), 'f', escala);
            }
            return QString::number(valor.toDouble(), 'g', 15);
        default:
            return valor.toString();
    }
}

namespace {

// A result set as text cells, whatever it was read from.
struct Tabla {
    QStringList cabecera;
    std::vector<int> tipos;
    std::vector<int> escalas;
    std::vector<QStringList> filas;
};

// The drawing of one result set; `total` < 0 leaves the count out.
QString dibujar(Tabla t, FormatoSalida formato, long total) {
    const auto n = t.cabecera.size();
    QString salida;
    if (formato == FormatoSalida::Tsv) {
        QStringList linea;
        for (const QString& c : t.cabecera) {
            linea << escaparTsv(c);
        }
        salida += linea.join(u'\t') + u'\n';
        for (const QStringList& fila : t.filas) {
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
    for (qsizetype i = 0; i < n; ++i) {
        t.cabecera[i] = enUnaLinea(t.cabecera[i]);
        anchos.push_back(static_cast<int>(t.cabecera[i].size()));
        derecha.push_back(esNumerico(t.tipos[static_cast<std::size_t>(i)]));
    }
    for (QStringList& fila : t.filas) {
        for (qsizetype i = 0; i < n; ++i) {
            fila[i] = enUnaLinea(fila[i]);
            auto& ancho = anchos[static_cast<std::size_t>(i)];
            ancho = std::max(ancho, static_cast<int>(fila[i].size()));
        }
    }
    QStringList rayas;
    for (int ancho : anchos) {
        rayas << QString(ancho, u'-');
    }
    salida += lineaTabla(t.cabecera, anchos, derecha) + u'\n';
    salida += rayas.join(u' ') + u'\n';
    for (const QStringList& fila : t.filas) {
        salida += lineaTabla(fila, anchos, derecha) + u'\n';
    }
    if (total >= 0) {
        salida += u'\n' + cuenta(total);
    }
    return salida;
}

Tabla tablaDe(const Filas& f) {
    Tabla t;
    for (const Columna& c : f.columns) {
        t.cabecera << c.name;
        t.tipos.push_back(c.type);
        t.escalas.push_back(c.numericScale);
    }
    for (const auto& fila : f.rows) {
        QStringList celdas;
        for (std::size_t i = 0; i < fila.size() && i < t.tipos.size(); ++i) {
            celdas << textoValor(fila[i], t.tipos[i], t.escalas[i]);
        }
        t.filas.push_back(std::move(celdas));
    }
    return t;
}

}  // namespace

QString renderizarResultado(Recordset& rs, long afectadas, FormatoSalida formato) {
    if (rs.State() != adStateOpen) {
        if (formato == FormatoSalida::Tsv || afectadas < 0) {
            return {};
        }
        return cuenta(afectadas);
    }
    Fields campos = rs.fields();
    const int n = campos.Count();
    Tabla t;
    for (int i = 0; i < n; ++i) {
        t.cabecera << campos[i].Name();
        t.tipos.push_back(campos[i].Type());
        t.escalas.push_back(campos[i].NumericScale());
    }
    while (!rs.EOF_()) {
        QStringList fila;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            fila << textoValor(campos[i].Value(), t.tipos[k], t.escalas[k]);
        }
        t.filas.push_back(std::move(fila));
        rs.MoveNext();
    }
    const long filas = static_cast<long>(t.filas.size());
    return dibujar(std::move(t), formato, filas);
}

QString renderizarPartes(const std::vector<ParteLote>& partes, FormatoSalida formato,
                         QString* aparte) {
    QString salida;
    bool hayConjunto = false;
    for (const ParteLote& p : partes) {
        switch (p.tipo) {
            case ParteLote::Tipo::Filas:
                if (formato == FormatoSalida::Tsv && hayConjunto) {
                    salida += u'\n';
                }
                hayConjunto = true;
                salida += dibujar(tablaDe(*p.filas), formato,
                                  formato == FormatoSalida::Tsv ? -1 : p.cuenta);
                break;
            case ParteLote::Tipo::Cuenta:
                if (formato == FormatoSalida::Tabla) {
                    salida += cuenta(p.cuenta);
                }
                break;
            case ParteLote::Tipo::Mensaje:
                if (formato == FormatoSalida::Tsv && aparte) {
                    *aparte += textoMensaje(p.mensaje);
                } else if (formato == FormatoSalida::Tabla) {
                    salida += textoMensaje(p.mensaje);
                }
                break;
        }
    }
    return salida;
}

namespace {

// Where a line of a script stands: inside a block comment (T-SQL's nest) or a
// string or quoted name that a previous line opened.
struct EstadoScript {
    int comentario = 0;
    QChar cierre;  // the quote that closes the open string or name, or null
};

void avanzarLinea(const QString& linea, EstadoScript& e) {
    const auto n = linea.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = linea[i];
        const QChar sig = i + 1 < n ? linea[i + 1] : QChar();
        if (!e.cierre.isNull()) {
            if (c == e.cierre) {
                if (sig == e.cierre) {
                    ++i;  // a doubled quote stays inside
                } else {
                    e.cierre = QChar();
                }
            }
        } else if (e.comentario > 0) {
            if (c == u'*' && sig == u'/') {
                --e.comentario;
                ++i;
            } else if (c == u'/' && sig == u'*') {
                ++e.comentario;
                ++i;
            }
        } else if (c == u'-' && sig == u'-') {
            return;
        } else if (c == u'/' && sig == u'*') {
            ++e.comentario;
            ++i;
        } else if (c == u'\'' || c == u'"') {
            e.cierre = c;
        } else if (c == u'[') {
            e.cierre = u']';
        }
    }
}

}  // namespace

QStringList partirEnLotes(const QString& script) {
    static const QRegularExpression go(QStringLiteral(R"(^\s*GO(?:\s+(\d+))?\s*(?:--.*)?$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList lotes;
    QStringList actual;
    EstadoScript estado;
    auto cerrar = [&](int veces) {
        const QString lote = actual.join(u'\n');
        actual.clear();
        if (lote.trimmed().isEmpty()) {
            return;
        }
        for (int i = 0; i < veces; ++i) {
            lotes << lote;
        }
    };
    QString texto = script;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    for (const QString& linea : texto.split(u'\n')) {
        if (estado.comentario == 0 && estado.cierre.isNull()) {
            const auto m = go.match(linea);
            if (m.hasMatch()) {
                cerrar(m.captured(1).isEmpty() ? 1 : qMax(1, m.captured(1).toInt()));
                continue;
            }
        }
        actual << linea;
        avanzarLinea(linea, estado);
    }
    cerrar(1);
    return lotes;
}

QString textoMensaje(const Error& e) {
    if (e.NativeError == 0 || !esError(e)) {
        return e.Description + u'\n';
    }
    QString cabeza = QStringLiteral("Msg %1, Level %2, State %3")
                         .arg(e.NativeError)
                         .arg(e.Severidad > 0 ? e.Severidad : severidadDe(e.NativeError))
                         .arg(e.Estado);
    if (!e.Procedimiento.isEmpty()) {
        cabeza += QStringLiteral(", Procedure ") + e.Procedimiento;
    }
    if (e.Linea > 0) {
        cabeza += QStringLiteral(", Line %1").arg(e.Linea);
    }
    return cabeza + u'\n' + e.Description + u'\n';
}

QString renderizarErrores(const Errors& errores) {
    QString salida;
    for (const Error& e : errores) {
        salida += textoMensaje(e);
    }
    return salida;
}

}  // namespace ado
