// RAISERROR: its message with the arguments put in as SQL Server's printf-like
// specifications say, and the severity and state that decide whether it is an
// error or only information.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"

namespace ado::embedded {

namespace {

// One "%[flags][width][.precision][h|l]type" of the message. Width and
// precision may be "*" (taken from the next argument).
struct Especificacion {
    QString banderas;
    int ancho = 0;
    int precision = -1;
    QChar tipo;
};

QString numeroConFormato(const QVariant& v, const Especificacion& e) {
    const qlonglong n = v.toLongLong();
    const bool sinSigno = e.tipo == u'u' || e.tipo == u'o' || e.tipo == u'x' || e.tipo == u'X';
    // Unsigned forms show a negative number as its 32-bit two's complement.
    const qulonglong u = static_cast<qulonglong>(static_cast<quint32>(n));
    QString cifras;
    if (e.tipo == u'o') {
        cifras = QString::number(u, 8);
    } else if (e.tipo == u'x' || e.tipo == u'X') {
        cifras = QString::number(u, 16);
        if (e.tipo == u'X') {
            cifras = cifras.toUpper();
        }
    } else if (sinSigno) {
        cifras = QString::number(u);
    } else {
        cifras = QString::number(n < 0 ? -n : n);
    }
    if (e.precision >= 0 && cifras.size() < e.precision) {
        cifras = QString(e.precision - cifras.size(), u'0') + cifras;
    }
    QString prefijo;
    if (!sinSigno && n < 0) {
        prefijo = QStringLiteral("-");
    } else if (!sinSigno && e.banderas.contains(u'+')) {
        prefijo = QStringLiteral("+");
    } else if (!sinSigno && e.banderas.contains(u' ')) {
        prefijo = QStringLiteral(" ");
    }
    if (e.banderas.contains(u'#') && n != 0) {
        if (e.tipo == u'o') {
            prefijo += QStringLiteral("0");
        } else if (e.tipo == u'x') {
            prefijo += QStringLiteral("0x");
        } else if (e.tipo == u'X') {
            prefijo += QStringLiteral("0X");
        }
    }
    if (e.banderas.contains(u'0') && !e.banderas.contains(u'-') && e.precision < 0) {
        const int relleno = e.ancho - static_cast<int>(prefijo.size() + cifras.size());
        if (relleno > 0) {
            cifras = QString(relleno, u'0') + cifras;
        }
    }
    return prefijo + cifras;
}

QString aplicar(const QVariant& v, const Especificacion& e) {
    QString texto;
    if (e.tipo == u's') {
        texto = v.isNull() ? QStringLiteral("(null)") : v.toString();
        if (e.precision >= 0) {
            texto = texto.left(e.precision);
        }
    } else {
        texto = v.isNull() ? QStringLiteral("(null)") : numeroConFormato(v, e);
    }
    if (texto.size() < e.ancho) {
        const QString relleno(e.ancho - texto.size(), u' ');
        texto = e.banderas.contains(u'-') ? texto + relleno : relleno + texto;
    }
    return texto;
}

}  // namespace

QString formatoRaiserror(const QString& formato, const std::vector<QVariant>& argumentos) {
    QString salida;
    std::size_t siguiente = 0;
    auto tomar = [&]() -> QVariant {
        return siguiente < argumentos.size() ? argumentos[siguiente++] : QVariant();
    };
    const auto n = formato.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = formato[i];
        if (c != u'%' || i + 1 >= n) {
            salida += c;
            continue;
        }
        if (formato[i + 1] == u'%') {
            salida += u'%';
            ++i;
            continue;
        }
        Especificacion e;
        qsizetype k = i + 1;
        while (k < n && QStringLiteral("-+0# ").contains(formato[k])) {
            e.banderas += formato[k++];
        }
        auto leerNumero = [&](int& destino) {
            if (k < n && formato[k] == u'*') {
                destino = tomar().toInt();
                ++k;
                return;
            }
            int v = 0;
            bool hay = false;
            while (k < n && formato[k].isDigit()) {
                v = v * 10 + formato[k++].digitValue();
                hay = true;
            }
            if (hay) {
                destino = v;
            }
        };
        leerNumero(e.ancho);
        if (k < n && formato[k] == u'.') {
            ++k;
            e.precision = 0;
            leerNumero(e.precision);
        }
        if (k < n && (formato[k] == u'h' || formato[k] == u'l' || formato[k] == u'I')) {
            // Size prefixes (h, l, I64) change nothing for the values a batch has.
            if (formato.mid(k, 3) == QLatin1String("I64")) {
                k += 3;
            } else {
                ++k;
            }
        }
        if (k < n && QStringLiteral("dioxXus").contains(formato[k])) {
            e.tipo = formato[k];
            salida += aplicar(tomar(), e);
            i = k;
            continue;
        }
        salida += c;  // not a specification: kept as written
    }
    return salida;
}

void ConexionEmbebida::correrRaiserror(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    int i = n.desde + 1;
    if (i >= n.hasta || !t[i].simbolo('(')) {
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    }
    std::vector<std::pair<int, int>> args;
    int desde = i + 1;
    int nivel = 0;
    int k = i;
    for (; k < n.hasta; ++k) {
        if (t[k].simbolo('('))
            ++nivel;
        if (t[k].simbolo(')') && --nivel == 0) {
            args.push_back({desde, k});
            break;
        }
        if (nivel == 1 && t[k].simbolo(',')) {
            args.push_back({desde, k});
            desde = k + 1;
        }
    }
    if (args.size() < 3) {
        lanzarSintaxis(t[qMin(k, n.hasta - 1)].texto);
    }
    bool conLog = false;
    for (int w = k + 1; w < n.hasta; ++w) {
        conLog = conLog || t[w].es("LOG");
    }
    const QVariant primero = evaluar(lote, args[0].first, args[0].second);
    // Severity above 25 counts as 25; a negative state is 1.
    const int severidad =
        qBound(0, evaluar(lote, args[1].first, args[1].second).toInt(), 25);
    int estado = evaluar(lote, args[2].first, args[2].second).toInt();
    if (estado < 0) {
        estado = 1;
    }
    std::vector<QVariant> valores;
    for (std::size_t a = 3; a < args.size(); ++a) {
        valores.push_back(evaluar(lote, args[a].first, args[a].second));
    }
    if (severidad > 18 && !(conLog && sesion_.administrador)) {
        lanzarNativo(2754, QStringLiteral("Error severity levels greater than 18 can only be "
                                          "specified by members of the sysadmin role, using the "
                                          "WITH LOG option."));
    }
    const bool porNumero = primero.typeId() == QMetaType::LongLong ||
                           primero.typeId() == QMetaType::Int ||
                           primero.typeId() == QMetaType::Double;
    if (porNumero) {
        // The engine keeps no sys.messages: a numbered message is never found.
        const long numero = primero.toLongLong();
        lanzarNativo(18054, QStringLiteral("Error %1, severity %2, state %3 was raised, but no "
                                           "message with that error number was found in "
                                           "sys.messages. If error is larger than 50000, make "
                                           "sure the user-defined message is added using "
                                           "sp_addmessage.")
                                .arg(numero)
                                .arg(severidad)
                                .arg(estado));
    }
    const QString texto = formatoRaiserror(primero.toString(), valores);
    if (severidad >= kSeveridadError) {
        Error e = errorNativo(50000, texto);
        e.Severidad = severidad;
        e.Estado = estado;
        throw FalloProveedor{{e}};
    }
    mensaje(mensajeInformativo(50000, texto, severidad, estado));
}

}  // namespace ado::embedded
