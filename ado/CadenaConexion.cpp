#include "ado/CadenaConexion.h"

namespace ado {

namespace {

QString normalizarClave(const QString& clave) {
    return clave.simplified().toLower();
}

// Reads one value from `pos` (just after "="), honouring OLE DB's quotes ("..."
// or '...') and ODBC's braces ({...}), the closing mark doubled standing for
// itself, and leaves `pos` after the ";" that ends it.
QString leerValor(const QString& t, qsizetype& pos) {
    while (pos < t.size() && t.at(pos).isSpace()) {
        ++pos;
    }
    if (pos < t.size() && (t.at(pos) == u'"' || t.at(pos) == u'\'' || t.at(pos) == u'{')) {
        const QChar cierre = t.at(pos) == u'{' ? QChar(u'}') : t.at(pos);
        ++pos;
        QString v;
        while (pos < t.size()) {
            if (t.at(pos) == cierre) {
                if (pos + 1 < t.size() && t.at(pos + 1) == cierre) {
                    v += cierre;
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            v += t.at(pos++);
        }
        const qsizetype fin = t.indexOf(u';', pos);
        pos = fin < 0 ? t.size() : fin + 1;
        return v;
    }
    const qsizetype fin = t.indexOf(u';', pos);
    const QString v = t.mid(pos, fin < 0 ? -1 : fin - pos).trimmed();
    pos = fin < 0 ? t.size() : fin + 1;
    return v;
}

bool empiezaCon(const QString& texto, const char* prefijo) {
    return texto.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive);
}

}  // namespace

CadenaConexion::CadenaConexion(const QString& texto) {
    qsizetype pos = 0;
    while (pos < texto.size()) {
        const qsizetype igual = texto.indexOf(u'=', pos);
        const qsizetype puntoYComa = texto.indexOf(u';', pos);
        if (igual < 0 || (puntoYComa >= 0 && puntoYComa < igual)) {
            // A piece without "=" carries nothing; it is noted, since it is most
            // often the rest of an unquoted value that held a ";".
            const QString pieza = texto.mid(pos, puntoYComa < 0 ? -1 : puntoYComa - pos);
            if (!pieza.trimmed().isEmpty() && !suelta_) {
                suelta_ = true;
                claveAntesDeSuelta_ = pares_.empty() ? QString() : pares_.back().first;
            }
            if (puntoYComa < 0) {
                break;
            }
            pos = puntoYComa + 1;
            continue;
        }
        const QString clave = texto.mid(pos, igual - pos).trimmed();
        pos = igual + 1;
        const QString valor = leerValor(texto, pos);
        if (!clave.isEmpty()) {
            pares_.emplace_back(clave, valor);
        }
    }
}

QString CadenaConexion::valor(const QStringList& claves) const {
    for (const QString& buscada : claves) {
        const QString n = normalizarClave(buscada);
        for (const auto& [clave, valor] : pares_) {
            if (normalizarClave(clave) == n) {
                return valor;
            }
        }
    }
    return {};
}

bool CadenaConexion::contiene(const QString& clave) const {
    const QString n = normalizarClave(clave);
    for (const auto& par : pares_) {
        if (normalizarClave(par.first) == n) {
            return true;
        }
    }
    return false;
}

QString CadenaConexion::proveedor() const {
    return valor({QStringLiteral("Provider")});
}

QString CadenaConexion::servidor() const {
    if (esSqlServer()) {
        return valor({QStringLiteral("Server"), QStringLiteral("Data Source"),
                      QStringLiteral("Address"), QStringLiteral("Addr")});
    }
    return valor({QStringLiteral("Server")});
}

QString CadenaConexion::base() const {
    if (esSqlServer()) {
        return valor({QStringLiteral("Database"), QStringLiteral("Initial Catalog")});
    }
    return valor({QStringLiteral("Data Source"), QStringLiteral("Database"),
                  QStringLiteral("Initial Catalog"), QStringLiteral("DBQ")});
}

QString CadenaConexion::usuario() const {
    return valor({QStringLiteral("UId"), QStringLiteral("User Id"), QStringLiteral("User"),
                  QStringLiteral("User Name")});
}

QString CadenaConexion::clave() const {
    return valor({QStringLiteral("Pwd"), QStringLiteral("Password")});
}

bool CadenaConexion::esSqlServer() const {
    const QString p = proveedor().trimmed();
    return empiezaCon(p, "SQLOLEDB") || empiezaCon(p, "SQLNCLI") || empiezaCon(p, "MSOLEDBSQL");
}

bool CadenaConexion::esOracle() const {
    const QString p = proveedor().trimmed();
    return empiezaCon(p, "OraOLEDB") || empiezaCon(p, "MSDAORA");
}

bool CadenaConexion::esJet() const {
    const QString p = proveedor().trimmed();
    return empiezaCon(p, "Microsoft.Jet.OLEDB") || empiezaCon(p, "Microsoft.ACE.OLEDB");
}

bool CadenaConexion::esOdbc() const {
    const QString p = proveedor().trimmed();
    return p.isEmpty() || empiezaCon(p, "MSDASQL");
}

QString valorCadena(const QString& valor) {
    const bool seLeeIgual = !valor.contains(u';') && !valor.startsWith(u'"') &&
                            !valor.startsWith(u'\'') && !valor.startsWith(u'{') &&
                            valor.trimmed().size() == valor.size();
    if (seLeeIgual) {
        return valor;
    }
    QString v = valor;
    return u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}  // namespace ado
