#include "designer/TextosCampos.h"

#include "db/TextosSQL.h"
#include "platform/Utilidades.h"

#include <QDateTime>
#include <QRegularExpression>
#include <optional>

namespace designer::textos {

namespace {

bool esTipoEntreComillas(const QString& tipo) {
    return platform::IgualesTexto(tipo, QStringLiteral("datetime")) ||
           platform::IgualesTexto(tipo, QStringLiteral("nvarchar")) ||
           platform::IgualesTexto(tipo, QStringLiteral("ntext"));
}

constexpr int kLargoMaximoNombre = 128;  // a SQL Server identifier, prefix included

// A rule's date as the operator may type it; nullopt when it is no date the
// datetime type holds (1753 to 9999).
std::optional<QDateTime> fechaDeRegla(const QString& valor, bool* conHora) {
    static const char* const soloFecha[] = {"yyyy-MM-dd", "yyyyMMdd", "dd/MM/yyyy"};
    static const char* const conTiempo[] = {"yyyy-MM-dd HH:mm",        "yyyy-MM-dd HH:mm:ss",
                                            "yyyy-MM-ddTHH:mm:ss",     "yyyy-MM-dd HH:mm:ss.zzz",
                                            "yyyy-MM-ddTHH:mm:ss.zzz", "yyyyMMdd HH:mm:ss",
                                            "dd/MM/yyyy HH:mm",        "dd/MM/yyyy HH:mm:ss"};
    std::optional<QDateTime> f;
    for (const char* formato : soloFecha) {
        const QDate d = QDate::fromString(valor, QString::fromLatin1(formato));
        if (d.isValid()) {
            f = QDateTime(d, QTime(0, 0));
            *conHora = false;
            break;
        }
    }
    for (const char* formato : conTiempo) {
        if (f) {
            break;
        }
        const QDateTime d = QDateTime::fromString(valor, QString::fromLatin1(formato));
        if (d.isValid()) {
            f = d;
            *conHora = true;
        }
    }
    if (!f || f->date() < QDate(1753, 1, 1) || f->date() > QDate(9999, 12, 31)) {
        return std::nullopt;
    }
    return f;
}

}  // namespace

const QStringList& tablasPersonalizables() {
    static const QStringList t{
        QStringLiteral("V_MA_MANTENIMIENTOS"), QStringLiteral("V_MA_ARTICULOS"),
        QStringLiteral("MA_CUENTASADIC"),      QStringLiteral("P_MA_EMPRESAS"),
        QStringLiteral("MA_CHOFERES"),         QStringLiteral("MA_VEHICULOS"),
        QStringLiteral("MA_CUENTAS")};
    return t;
}

const QStringList& tiposCampo() {
    static const QStringList t{QStringLiteral("bit"),     QStringLiteral("datetime"),
                               QStringLiteral("float"),   QStringLiteral("int"),
                               QStringLiteral("money"),   QStringLiteral("ntext"),
                               QStringLiteral("nvarchar")};
    return t;
}

const QStringList& operadores() {
    static const QStringList o{QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                               QStringLiteral("<>")};
    return o;
}

QString literal(const QString& texto) {
    return db::textos::dentroDeComillas(texto);
}

QString consultaDocumentador(const QString& tabla, const QString& columna) {
    return QStringLiteral("select * from qx_documentador where table_name = '") + literal(tabla) +
           QStringLiteral("' and column_name= '") + literal(columna) + QStringLiteral("'");
}

QString nombreTrigger(const QString& tabla, const QString& columna) {
    return QStringLiteral("FMT_") + tabla + QStringLiteral("_") + columna;
}

QString consultaTrigger(const QString& tabla, const QString& columna) {
    return QStringLiteral("SELECT sysobjects.id, sysobjects.name, syscomments.text ") +
           QStringLiteral(
               "FROM sysobjects INNER JOIN syscomments ON sysobjects.id = syscomments.id ") +
           QStringLiteral("WHERE sysobjects.xtype = 'tr' and sysobjects.name = '") +
           literal(nombreTrigger(tabla, columna)) + QStringLiteral("'");
}

QString nombreNuevo(const QString& tecleado) {
    return kPrefijo + tecleado.trimmed();
}

QString tipoConTamano(const QString& tipo, const QString& tamano) {
    if (platform::IgualesTexto(tipo, QStringLiteral("nvarchar"))) {
        return tipo + QStringLiteral("(") + tamano.trimmed() + QStringLiteral(")");
    }
    return tipo;
}

QString validarNombre(const QString& tecleado) {
    const QString t = tecleado.trimmed();
    const QString regla = QStringLiteral(
                              "El nombre del campo debe empezar con una letra y contener solo "
                              "letras, números o \"_\" "
                              "(se guarda como P_ más el nombre, hasta %1 caracteres).")
                              .arg(kLargoMaximoNombre);
    if (t.isEmpty()) {
        return QStringLiteral("Ingrese el nombre del campo. ") + regla;
    }
    if (!t.at(0).isLetter()) {
        return regla;
    }
    for (const QChar c : t) {
        const bool digito = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!c.isLetter() && !digito && c != QLatin1Char('_')) {
            return regla;
        }
    }
    if (nombreNuevo(t).size() > kLargoMaximoNombre) {
        return regla;
    }
    return {};
}

QString validarTamano(const QString& tipo, const QString& tamano) {
    if (!platform::IgualesTexto(tipo, QStringLiteral("nvarchar"))) {
        return {};
    }
    const QString t = tamano.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (platform::IgualesTexto(t, QStringLiteral("max")) || (ok && n >= 1 && n <= 4000)) {
        return {};
    }
    return QStringLiteral("El tamaño de un campo nvarchar debe ser un número de 1 a 4000 (o MAX).");
}

QString validarRegla(const Regla& r) {
    if (!operadores().contains(r.operador)) {
        return QStringLiteral("Elija un operador de la lista (=, <, >, <>).");
    }
    if (platform::IgualesTexto(r.tipo, QStringLiteral("datetime"))) {
        bool conHora = false;
        if (!fechaDeRegla(r.valor, &conHora)) {
            // Compared with a text that is no date, the rule would reject every row.
            return QStringLiteral(
                "El valor de un campo datetime debe ser una fecha entre 1753 y 9999, escrita "
                "como aaaa-mm-dd o dd/mm/aaaa (con la hora, si hace falta: aaaa-mm-dd hh:mm:ss).");
        }
        return {};
    }
    if (esTipoEntreComillas(r.tipo)) {
        return {};
    }
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression entero(QStringLiteral("^-?[0-9]+$"));
    if (platform::IgualesTexto(r.tipo, QStringLiteral("bit"))) {
        if (r.valor != QLatin1String("0") && r.valor != QLatin1String("1")) {
            return QStringLiteral("El valor de un campo bit debe ser 0 o 1.");
        }
    } else if (platform::IgualesTexto(r.tipo, QStringLiteral("int"))) {
        if (!entero.match(r.valor).hasMatch()) {
            return QStringLiteral("El valor de un campo int debe ser un número entero.");
        }
    } else if (!numero.match(r.valor).hasMatch()) {
        return QStringLiteral("El valor debe ser un número, con punto como separador decimal.");
    }
    return {};
}

QString valorSqlRegla(const Regla& r) {
    if (platform::IgualesTexto(r.tipo, QStringLiteral("datetime"))) {
        bool conHora = false;
        if (const auto f = fechaDeRegla(r.valor, &conHora)) {
            const char* formato = !conHora           ? "yyyyMMdd"
                                  : f->time().msec() ? "yyyy-MM-ddTHH:mm:ss.zzz"
                                                     : "yyyy-MM-ddTHH:mm:ss";
            return QStringLiteral("'") + f->toString(QString::fromLatin1(formato)) +
                   QStringLiteral("'");
        }
    }
    if (esTipoEntreComillas(r.tipo)) {
        return QStringLiteral("'") + literal(r.valor) + QStringLiteral("'");
    }
    return r.valor;
}

QString textoTrigger(const Regla& r) {
    return QStringLiteral(" CREATE TRIGGER ") + nombreTrigger(r.tabla, r.columna) +
           QStringLiteral(" ON [") + r.tabla + QStringLiteral("]") + kCrLf +
           QStringLiteral(" FOR INSERT, UPDATE AS ") + kCrLf +
           QStringLiteral(" IF EXISTS (SELECT * FROM Inserted WHERE NOT (") + r.columna +
           QStringLiteral(" ") + r.operador + QStringLiteral(" ") + valorSqlRegla(r) +
           QStringLiteral("))") + kCrLf + QStringLiteral(" BEGIN RAISERROR ('") +
           literal(r.mensaje) + QStringLiteral("',16,1) ROLLBACK TRANSACTION END");
}

QString sentenciaQuitarTrigger(const QString& nombre) {
    return QStringLiteral("IF EXISTS(SELECT * FROM dbo.sysobjects WHERE dbo.sysobjects.name = '") +
           literal(nombre) + QStringLiteral("' and dbo.sysobjects.xtype = 'tr')") + kCrLf +
           QStringLiteral("drop trigger [dbo].[") + nombre + QStringLiteral("]");
}

QString consultaVistaCuentas() {
    return QStringLiteral("SELECT VIEW_DEFINITION") +
           QStringLiteral(" From INFORMATION_SCHEMA.Views") +
           QStringLiteral(" WHERE TABLE_NAME = 'SS_MA_CUENTAS'");
}

QString sentenciaQuitarVistaCuentas() {
    return QStringLiteral("DROP VIEW SS_MA_CUENTAS");
}

QString sentenciaRecrearVista(const QString& definicion) {
    QString d = definicion;
    return d.replace(QStringLiteral("ma_cuentas"), QStringLiteral("@admin_Ma_cuentas"),
                     Qt::CaseInsensitive);
}

}  // namespace designer::textos
