// DBCC CHECKIDENT ('T' [, NORESEED | RESEED [, n]]) [WITH NO_INFOMSGS]: the
// current identity value against the column's largest, and the counter moved.
// A table whose identity is SQLite's AUTOINCREMENT rowid keeps its counter in
// sqlite_sequence (the next row gets the counter plus one); any other takes
// the number after its largest rowid, which no counter can move.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Mantenimiento.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

struct PedidoIdentidad {
    QString tabla;
    enum class Accion { Corregir, SinCambio, Fijar } accion = Accion::Corregir;
    qint64 valor = 0;
    bool sinInformes = false;
};

PedidoIdentidad leerPedido(const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    PedidoIdentidad p;
    int i = n.desde + 2;
    if (!(i < n.hasta && t[i].simbolo('('))) {
        lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
    }
    const int cierre = cierreParentesis(t, i, n.hasta);
    ++i;
    if (i < cierre && t[i].clase == Clase::Cadena) {
        p.tabla = t[i++].texto;
    } else {
        p.tabla = leerNombreObjeto(t, i, cierre);
    }
    // 'dbo.T' names the table T.
    if (p.tabla.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive)) {
        p.tabla = p.tabla.mid(4);
    }
    p.tabla.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (i < cierre && t[i].simbolo(',')) {
        ++i;
        if (i < cierre && t[i].es("NORESEED")) {
            p.accion = PedidoIdentidad::Accion::SinCambio;
            ++i;
        } else if (i < cierre && t[i].es("RESEED")) {
            ++i;
            if (i < cierre && t[i].simbolo(',')) {
                const bool negativo = i + 1 < cierre && t[i + 1].simbolo('-');
                const int k = i + (negativo ? 2 : 1);
                bool ok = false;
                p.valor = k < cierre ? t[k].texto.toLongLong(&ok) : 0;
                if (!ok) {
                    lanzarSintaxis(t[qMin(k, cierre)].texto);
                }
                p.valor = negativo ? -p.valor : p.valor;
                p.accion = PedidoIdentidad::Accion::Fijar;
                i = k + 1;
            }
        }
    }
    if (i != cierre || p.tabla.isEmpty()) {
        lanzarSintaxis(t[qMin(i, cierre)].texto);
    }
    i = cierre + 1;
    if (i + 1 < n.hasta && t[i].es("WITH") && t[i + 1].es("NO_INFOMSGS")) {
        p.sinInformes = true;
        i += 2;
    }
    if (i < n.hasta) {
        lanzarSintaxis(t[i].texto);
    }
    return p;
}

QVariant contador(sqlite3* db, const QString& tabla) {
    if (!valorSql(db, QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE name = "
                                     "'sqlite_sequence'"))
             .isValid()) {
        return {};
    }
    return valorSql(db, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?1"),
                    tabla);
}

bool conContador(sqlite3* db, const QString& tabla) {
    return valorSql(db,
                    QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND "
                                   "name = ?1 AND sql LIKE '%AUTOINCREMENT%'"),
                    tabla)
        .isValid();
}

void fijarContador(sqlite3* db, const QString& tabla, qint64 valor) {
    Sentencia b(db, QStringLiteral("DELETE FROM main.sqlite_sequence WHERE name = ?1"));
    b.bind(1, tabla);
    b.step();
    Sentencia s(db, QStringLiteral("INSERT INTO main.sqlite_sequence(name, seq) VALUES (?1, ?2)"));
    s.bind(1, tabla);
    s.bind(2, valor);
    s.step();
}

QString comoTexto(const QVariant& v) {
    return v.isNull() || !v.isValid() ? QStringLiteral("NULL") : QString::number(v.toLongLong());
}

}  // namespace

void dbccCheckident(Motor& m, const Lote& l, const Nodo& n) {
    const PedidoIdentidad p = leerPedido(l, n);
    sqlite3* db = m.db();
    const auto o = buscarObjeto(db, p.tabla);
    if (!o || o->xtype != QLatin1String("U")) {
        lanzarNativo(2501, QStringLiteral("Cannot find a table or object with the name \"%1\". "
                                          "Check the system catalog.")
                               .arg(p.tabla));
    }
    if (!valorSql(db,
                  QStringLiteral("SELECT 1 FROM qx_columnas WHERE tabla = ?1 AND identidad <> 0"),
                  o->nombre)
             .isValid()) {
        lanzarNativo(7997,
                     QStringLiteral("'%1' does not contain an identity column.").arg(o->nombre));
    }
    const bool propio = conContador(db, o->nombre);
    const QVariant columna =
        valorSql(db, QStringLiteral("SELECT max(rowid) FROM ") + citar(o->nombre));
    const QVariant cuenta = propio ? contador(db, o->nombre) : QVariant();
    // No number given yet: NULL, as the server says of a table never written.
    const QVariant actual = propio ? (cuenta.isNull() ? QVariant() : cuenta) : columna;
    QString informe;
    if (p.accion == PedidoIdentidad::Accion::Fijar) {
        if (!propio) {
            lanzarNoSoportado(QStringLiteral("DBCC CHECKIDENT RESEED with a value on table %1 "
                                             "(its identity numbers follow its largest row)")
                                  .arg(o->nombre));
        }
        // The first row of a table never written gets the value itself.
        fijarContador(db, o->nombre, actual.isNull() ? p.valor - 1 : p.valor);
        informe = QStringLiteral("Checking identity information: current identity value '%1'.")
                      .arg(comoTexto(actual));
    } else {
        if (p.accion == PedidoIdentidad::Accion::Corregir && propio && !columna.isNull() &&
            (actual.isNull() || actual.toLongLong() < columna.toLongLong())) {
            fijarContador(db, o->nombre, columna.toLongLong());
        }
        informe = QStringLiteral(
                      "Checking identity information: current identity value '%1', "
                      "current column value '%2'.")
                      .arg(comoTexto(actual), comoTexto(columna));
    }
    if (p.sinInformes) {
        return;
    }
    m.mensaje(mensajeInformativo(7998, informe, 10));
    m.mensaje(mensajeInformativo(2528,
                                 QStringLiteral("DBCC execution completed. If DBCC printed error "
                                                "messages, contact your system administrator."),
                                 10));
}

}  // namespace ado::embedded
