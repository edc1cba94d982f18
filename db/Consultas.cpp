// DatosTabla and the older lookup members: one value, or whether a row exists.
#include "db/DB_Dll.h"
#include "db/TextosSQL.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"
#include "ui/Operador.h"

namespace db {

namespace {

// The lookups' own question: the description with Abort, Retry and Ignore.
platform::Reporter preguntaConsulta(bool ignoraError) {
    return [ignoraError](const platform::RunError& e) -> int {
        if (ignoraError) {
            return platform::kAbortar;
        }
        return ui::operador().msgBox(e.description(), ui::mb::kAbortRetryIgnore + ui::mb::kCritical,
                                     QStringLiteral("Aviso al Operador"));
    };
}

// The first row's column of a one-value query; an invalid QVariant when the
// query failed or returned nothing.
QVariant unValor(DB_Dll& db, const QString& sql, const QString& columna) {
    QVariant valor;
    ado::Recordset rs;
    const platform::ErrorTrap trap(preguntaConsulta(false));
    trap.run({
        [&] { db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); },
        [&] {
            if (!rs.EOF_()) {
                valor = rs[columna].Value();
            }
        },
    });
    db.CierraRecordset(rs);
    return valor;
}

bool existe(DB_Dll& db, const QString& sql, ado::Recordset* Lrcs, bool SoloLectura) {
    bool hay = false;
    ado::Recordset propio;
    ado::Recordset& rs = Lrcs ? *Lrcs : propio;
    const int cursor = Lrcs ? ado::adOpenStatic : ado::adOpenForwardOnly;
    const int bloqueo = Lrcs && !SoloLectura ? ado::adLockOptimistic : ado::adLockReadOnly;
    const platform::ErrorTrap trap(preguntaConsulta(false));
    trap.run({
        [&] { db.AbrirRecordset(sql, rs, nullptr, cursor, bloqueo); },
        [&] { hay = !rs.EOF_(); },
    });
    if (!Lrcs) {
        db.CierraRecordset(propio);
    }
    return hay;
}

}  // namespace

QString DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                           const QString& CampoDevuelto, const QString& Campo,
                           const QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                           bool IgnoraError) {
    const QString sql = textos::consultaDatosTabla(Tabla, ValorBuscado, Campo, Tipodato.toInt(),
                                                   Condicion, UsaTrim);
    QString valor;
    bool cerrada = false;
    ado::Recordset rs;
    const platform::ErrorTrap trap(preguntaConsulta(IgnoraError));
    const auto r = trap.run({
        [&] { AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); },
        [&] { cerrada = !gOpenFlag; },
        [&] {
            if (!cerrada && !rs.EOF_()) {
                valor = platform::TextoCampo(rs[CampoDevuelto].Value());
            }
        },
    });
    CierraRecordset(rs);
    return r == platform::Resultado::Completo && !cerrada ? valor : QString();
}

bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& Campo, const QString& ValorBuscado,
                           const QVariant& Tipodato, const QString& Condicion, ado::Recordset* Lrcs,
                           bool SoloLectura) {
    return existe(
        *this,
        textos::consultaExisteEnTabla(Tabla, Campo, ValorBuscado, Tipodato.toInt(), Condicion),
        Lrcs, SoloLectura);
}

bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& Campo,
                             const QString& ValorBuscado, const QVariant& Tipodato,
                             const QString& Condicion, ado::Recordset* Lrcs, bool SoloLectura) {
    return existe(
        *this,
        textos::consultaExisteEnTablaST(Tabla, Campo, ValorBuscado, Tipodato.toInt(), Condicion),
        Lrcs, SoloLectura);
}

QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                             const QVariant& Condicion) {
    const QVariant v =
        unValor(*this, textos::consultaBuscaMaximo(QueTabla, QueCampo, Condicion.toString()),
                QStringLiteral("MAYOR"));
    if (!v.isValid() || v.isNull()) {
        return QStringLiteral("0");
    }
    if (Tipo.isValid() && (ADONumeric(Tipo) || ADOCurrency(Tipo))) {
        return platform::ValorNumerico(platform::TextoCampo(v));
    }
    if (Tipo.isValid() && ADOText(Tipo)) {
        return platform::TextoCampo(v);
    }
    return v;
}

QVariant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant&,
                             const QVariant& Condicion) {
    return unValor(*this, textos::consultaBuscaMinimo(QueTabla, QueCampo, Condicion.toString()),
                   QStringLiteral("MENOR"));
}

QVariant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo,
                                   const QVariant&, const QString& Condicion) {
    return unValor(*this, textos::consultaBuscaUltimoCodigo(QueTabla, QueCampo, Condicion),
                   QStringLiteral("MAYOR"));
}

}  // namespace db
