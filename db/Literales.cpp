// The pure members of DB_Dll: ADO type classes, SQL literals and names.
#include "db/DB_Dll.h"
#include "platform/Utilidades.h"

#include <initializer_list>

namespace db {

namespace {

bool entre(const QVariant& qtype, std::initializer_list<int> tipos) {
    bool ok = false;
    const int t = qtype.toInt(&ok);
    if (!ok) {
        return false;
    }
    for (int x : tipos) {
        if (x == t) {
            return true;
        }
    }
    return false;
}

platform::RunError argumentoNoValido(const QString& fuente) {
    return platform::RunError(platform::err::kInvalidCall,
                              QStringLiteral("Llamada a procedimiento o argumento no válido"),
                              fuente);
}

}  // namespace

bool DB_Dll::adodate(const QVariant& Qtype) {
    return entre(Qtype, {7, 64, 133, 134, 135, 137});
}

bool DB_Dll::ADOText(const QVariant& Qtype) {
    return entre(Qtype, {8, 129, 130, 200, 201, 202, 203});
}

bool DB_Dll::ADONumeric(const QVariant& Qtype) {
    return entre(Qtype, {2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131});
}

bool DB_Dll::ADOCurrency(const QVariant& Qtype) {
    return entre(Qtype, {6});
}

bool DB_Dll::ADOBoolean(const QVariant& Qtype) {
    return entre(Qtype, {11});
}

QString DB_Dll::ADOComilla(const QVariant& Qtype) {
    return adodate(Qtype) || ADOText(Qtype) ? QStringLiteral("'") : QString();
}

QString DB_Dll::SQLValue(const QVariant& valor, const QString& marcador) {
    const bool nulo = !valor.isValid() || valor.isNull();
    if (marcador == QLatin1String("@")) {
        if (nulo) {
            return QStringLiteral("0");
        }
        const double n = platform::ValorNumerico(platform::TextoCampo(valor));
        return platform::Reemplazar(platform::FormatoNumero(n), QStringLiteral(","),
                                    QStringLiteral("."));
    }
    if (nulo) {
        return QStringLiteral("NULL");
    }
    const QString texto = platform::TextoCampo(valor);
    if (marcador == QLatin1String("'")) {
        return QStringLiteral("'") + texto + QStringLiteral("'");
    }
    return texto;
}

QString DB_Dll::stSTF(QString& rsName, bool rnPart) {
    const int primero = platform::InStr(rsName, QStringLiteral("."));
    const bool dosPuntos =
        primero > 0 && platform::InStr(rsName, QStringLiteral("."), primero + 1) > 0;
    if (dosPuntos) {
        return StripOwner(rsName);
    }
    if (rnPart) {
        return primero == 0 ? rsName : rsName.mid(primero);
    }
    if (primero == 0) {
        // The runtime's Left with a negative length.
        throw argumentoNoValido(QStringLiteral("stSTF"));
    }
    return rsName.left(primero - 1);
}

QString DB_Dll::AddBrackets(const QString& rObjName) {
    if (rObjName.contains(QLatin1Char(' ')) && !rObjName.startsWith(QLatin1Char('['))) {
        return QStringLiteral("[") + rObjName + QStringLiteral("]");
    }
    return rObjName;
}

QString DB_Dll::StripConnect(const QString& rsTblName) {
    const int pos = platform::InStr(rsTblName, QStringLiteral("->"));
    if (pos == 0) {
        return rsTblName;
    }
    if (pos < 2) {
        throw argumentoNoValido(QStringLiteral("StripConnect"));
    }
    return rsTblName.left(pos - 2);
}

QString DB_Dll::StripBrackets(const QString& rsObjName) {
    if (rsObjName.startsWith(QLatin1Char('['))) {
        return rsObjName.mid(1, rsObjName.size() - 2);
    }
    return rsObjName;
}

QString DB_Dll::StripOwner(QString& rsTblName) {
    const int pos = platform::InStr(rsTblName, QStringLiteral("."));
    if (pos > 0) {
        rsTblName = rsTblName.mid(pos);
    }
    return rsTblName;
}

QString DB_Dll::StripFileName(const QString& rsFileName) {
    // Both separators: the names come from Windows settings and from this system.
    const qsizetype pos = std::max(rsFileName.lastIndexOf(QLatin1Char('\\')),
                                   rsFileName.lastIndexOf(QLatin1Char('/')));
    return pos < 0 ? QString() : rsFileName.left(pos);
}

}  // namespace db
