#include "scripts/Guardia.h"

#include "ado/embedded/Lexico.h"
#include "platform/Ini.h"
#include "platform/RunError.h"
#include "scripts/Lotes.h"
#include "ui/Operador.h"

#include <QCryptographicHash>
#include <QStringList>
#include <vector>

namespace scripts {

namespace {

using ado::embedded::Clase;
using ado::embedded::Token;
using Tokens = std::vector<Token>;

const QString kPrefijoHash = QStringLiteral("sha256:");
const QString kClaveTradicional = QStringLiteral("KXPT@");
// Text handed to EXEC is read again, up to this depth (EXEC of EXEC of ...).
constexpr int kProfundidadMaxima = 4;

std::optional<QString> destructivaEn(const QString& sql, int profundidad);

// The configured password: the family's own when the key is absent; an empty
// value when the key is written with none (which no answer matches).
QString claveConfigurada() {
    return platform::LeerIniExigente(QString::fromLatin1(kIniClave),
                                     QString::fromLatin1(kSeccionClave),
                                     QString::fromLatin1(kClaveClave))
        .value_or(kClaveTradicional)
        .trimmed();
}

bool esPalabra(const Tokens& t, std::size_t i, const char* palabra) {
    return i < t.size() && t[i].clase == Clase::Palabra && t[i].es(palabra);
}

bool esSimbolo(const Tokens& t, std::size_t i, char c) {
    return i < t.size() && t[i].simbolo(c);
}

bool esParteDeNombre(const Tokens& t, std::size_t i) {
    return i < t.size() && (t[i].clase == Clase::Nombre || t[i].clase == Clase::Palabra);
}

// A possibly qualified name (a.b.c, with empty parts as in a..c) from token `i`;
// `i` ends after it. Empty when no name stands there.
QStringList leerNombre(const Tokens& t, std::size_t& i) {
    QStringList partes;
    if (!esParteDeNombre(t, i)) {
        return partes;
    }
    partes << t[i++].texto;
    while (esSimbolo(t, i, '.')) {
        ++i;
        if (esParteDeNombre(t, i)) {
            partes << t[i++].texto;
        } else if (esSimbolo(t, i, '.')) {
            partes << QString();
        } else {
            break;
        }
    }
    return partes;
}

bool esTemporal(const QStringList& nombre) {
    return !nombre.isEmpty() && nombre.last().startsWith(QLatin1Char('#'));
}

// The work tables that the family's scripts empty routinely, in this database.
bool esTablaDeTrabajo(const QStringList& nombre) {
    if (nombre.isEmpty() || nombre.size() > 2 ||
        (nombre.size() == 2 && nombre[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive))) {
        return false;
    }
    for (const char* tabla : {"AC_VentasFormTStock", "MA_CUENTAS_SALDOS"}) {
        if (nombre.last().compare(QLatin1String(tabla), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// DROP TABLE [IF EXISTS] a, b... / TRUNCATE TABLE a from the word after TABLE;
// `i` ends after the names. True when one of them needs the password.
bool tablasPidenClave(const Tokens& t, std::size_t& i, bool truncar) {
    if (!truncar && esPalabra(t, i, "IF") && esPalabra(t, i + 1, "EXISTS")) {
        i += 2;
    }
    bool pide = false;
    do {
        const QStringList nombre = leerNombre(t, i);
        if (nombre.isEmpty()) {
            return true;  // not a name we can read: better to ask
        }
        pide = pide || !(esTemporal(nombre) || (truncar && esTablaDeTrabajo(nombre)));
    } while (!truncar && esSimbolo(t, i, ',') && ++i);
    return pide;
}

// The argument of EXEC(...): literal text joined with "+" is read as SQL; any
// other expression is text built at run time. `i` ends after the parenthesis.
std::optional<bool> textoLiteralPide(const Tokens& t, std::size_t& i, int profundidad) {
    QString texto;
    bool soloLiterales = true;
    int nivel = 0;
    for (; i < t.size(); ++i) {
        if (esSimbolo(t, i, '(')) {
            ++nivel;
            soloLiterales = soloLiterales && nivel == 1;
        } else if (esSimbolo(t, i, ')')) {
            if (--nivel == 0) {
                ++i;
                break;
            }
        } else if (t[i].clase == Clase::Cadena) {
            texto += t[i].texto;
        } else if (!esSimbolo(t, i, '+')) {
            soloLiterales = false;
        }
    }
    if (!soloLiterales) {
        return true;
    }
    return destructivaEn(texto, profundidad + 1).has_value();
}

// EXEC [@r =] procedure args: the text handed to sp_executesql, and any literal
// argument of another procedure (sp_MSforeachtable 'DROP TABLE ?'), is read as
// SQL; sp_executesql of anything but a literal is text built at run time.
bool llamadaPide(const Tokens& t, std::size_t& i, int profundidad) {
    if (i < t.size() && t[i].clase == Clase::Variable) {
        if (!esSimbolo(t, i + 1, '=')) {
            return true;  // a module named at run time
        }
        i += 2;
    }
    const QStringList nombre = leerNombre(t, i);
    if (nombre.isEmpty()) {
        return true;
    }
    const bool ejecutaTexto =
        nombre.last().compare(QLatin1String("sp_executesql"), Qt::CaseInsensitive) == 0;
    bool primero = true;
    for (; i < t.size(); ++i) {
        const Token& a = t[i];
        if (a.clase == Clase::Variable && esSimbolo(t, i + 1, '=')) {
            ++i;
            continue;
        }
        if (a.clase == Clase::Cadena) {
            if (destructivaEn(a.texto, profundidad + 1)) {
                return true;
            }
        } else if (primero && ejecutaTexto) {
            return true;
        }
        primero = false;
        if (!esSimbolo(t, i + 1, ',')) {
            ++i;
            break;
        }
        ++i;
    }
    return ejecutaTexto && primero;
}

QString fragmento(const QString& sql, const Tokens& t, std::size_t desde, std::size_t hasta) {
    const int inicio = t[desde].inicio;
    const int fin = hasta > desde ? t[hasta - 1].fin : t[desde].fin;
    return sql.mid(inicio, fin - inicio).trimmed();
}

std::optional<QString> destructivaEn(const QString& sql, int profundidad) {
    if (profundidad > kProfundidadMaxima) {
        return sql.trimmed();
    }
    Tokens t;
    try {
        t = ado::embedded::tokenizar(sql);
    } catch (const ado::embedded::ErrorLexico&) {
        // The server refuses text it cannot read, but what it reads differently
        // from us must not slip through: fall back to the plain words.
        if (contieneAscii(sql, QLatin1StringView("drop")) ||
            contieneAscii(sql, QLatin1StringView("truncate")) ||
            contieneAscii(sql, QLatin1StringView("exec"))) {
            return sql.trimmed();
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::size_t desde = i;
        bool pide = false;
        if ((esPalabra(t, i, "DROP") || esPalabra(t, i, "TRUNCATE")) &&
            esPalabra(t, i + 1, "TABLE")) {
            const bool truncar = t[i].es("TRUNCATE");
            i += 2;
            pide = tablasPidenClave(t, i, truncar);
        } else if (esPalabra(t, i, "EXEC") || esPalabra(t, i, "EXECUTE")) {
            ++i;
            pide = esSimbolo(t, i, '(') ? textoLiteralPide(t, i, profundidad).value_or(true)
                                        : llamadaPide(t, i, profundidad);
        } else if (i == 0 && t[i].clase == Clase::Palabra && !ado::embedded::esReservada(t[i].texto)) {
            // A batch may begin with a procedure call without EXEC.
            pide = llamadaPide(t, i, profundidad);
        } else {
            continue;
        }
        if (pide) {
            return fragmento(sql, t, desde, i);
        }
        i = i > desde ? i - 1 : desde;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> sentenciaDestructiva(const QString& sql) {
    // Most batches hold none of the words: spare them the tokenizer.
    if (!contieneAscii(sql, QLatin1StringView("drop")) &&
        !contieneAscii(sql, QLatin1StringView("truncate")) &&
        !contieneAscii(sql, QLatin1StringView("exec")) &&
        !contieneAscii(sql, QLatin1StringView("sp_"))) {
        return std::nullopt;
    }
    return destructivaEn(sql, 0);
}

bool esClaveBorrado(const QString& respuesta) {
    const QString clave = claveConfigurada();
    if (respuesta.isEmpty() || clave.isEmpty()) {
        return false;
    }
    if (clave.startsWith(kPrefijoHash, Qt::CaseInsensitive)) {
        const QString hashConfigurado = clave.mid(kPrefijoHash.size()).trimmed();
        const QByteArray hash =
            QCryptographicHash::hash(respuesta.toUpper().toUtf8(), QCryptographicHash::Sha256);
        return !hashConfigurado.isEmpty() &&
               QString::fromLatin1(hash.toHex()).compare(hashConfigurado, Qt::CaseInsensitive) == 0;
    }
    return respuesta.compare(clave, Qt::CaseInsensitive) == 0;
}

bool pasaGuardia(const QString& texto, bool& PermitirBorrado) {
    if (PermitirBorrado) {
        return true;
    }
    const std::optional<QString> sentencia = sentenciaDestructiva(texto);
    if (!sentencia) {
        return true;
    }
    // A key written with no value is not "no password": it allows none, and
    // the operator is told so rather than asked for something that cannot match.
    if (claveConfigurada().isEmpty()) {
        ui::operador().msgBox(
            QStringLiteral("La clave de borrado (%1 en %2) esta vacia: no se permite ejecutar "
                           "comandos de eliminacion de tabla.\r\nOPERACION ABORTADA!!!")
                .arg(QString::fromLatin1(kClaveClave), QString::fromLatin1(kIniClave)),
            ui::mb::kOKOnly + ui::mb::kCritical, QStringLiteral("ATENCION!"));
        return false;
    }
    // A password box rather than a plain input box: the answer is never echoed.
    const auto respuesta = ui::operador().passwordBox(
        QStringLiteral("Ingresa la Clave para permitir ejecutar este comando..\r\n") + *sentencia,
        QStringLiteral("Atencion"));
    if (!esClaveBorrado(respuesta.value_or(QString()))) {
        ui::operador().msgBox(
            QStringLiteral("SE HA DETECTADO UN COMANDO DE ELIMINACION DE TABLA... NO ESTA "
                           "PERMITIDO LA EJECUCION DE ESTOS COMANDOS...\r\nOPERACION ABORTADA!!!"),
            ui::mb::kOKOnly + ui::mb::kCritical, QStringLiteral("ATENCION!"));
        return false;
    }
    PermitirBorrado = true;
    return true;
}

}  // namespace scripts
