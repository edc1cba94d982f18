// The end-of-statement check of foreign keys.
#include "ado/embedded/ForaneasDiferidas.h"

#include "ado/embedded/ForaneasSqlite.h"

#include <map>

namespace ado::embedded::fk {

void Diferidas::instalar(sqlite3* db) {
    sqlite3_create_function_v2(db, "qx_fk", -1, SQLITE_UTF8, this, &Diferidas::funcion, nullptr,
                               nullptr, nullptr);
}

bool Diferidas::tieneClaves(sqlite3* db, const QString& tabla, const Vigencia& vigencia) {
    if (tabla.isEmpty()) {
        return false;
    }
    if (vigencia_ != vigencia) {
        conClaves_.clear();
        Sentencia s(db, QStringLiteral("SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = "
                                       "'trigger' AND name LIKE 'qx\\_fk\\_%' ESCAPE '\\'"));
        while (s.step()) {
            conClaves_.insert(s.texto(0).toCaseFolded());
        }
        vigencia_ = vigencia;
    }
    return conClaves_.contains(tabla.toCaseFolded());
}

void Diferidas::funcion(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* d = static_cast<Diferidas*>(sqlite3_user_data(ctx));
    const auto* texto = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!texto) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!d->abiertas_) {
        sqlite3_result_error(ctx, texto, -1);
        sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_TRIGGER);
        return;
    }
    Marca m;
    m.texto = QString::fromUtf8(texto);
    for (int i = 1; i < argc; ++i) {
        m.valores.emplace_back(sqlite3_value_dup(argv[i]));
    }
    d->abiertas_->push_back(std::move(m));
    sqlite3_result_null(ctx);
}

void Diferidas::comprobar(sqlite3* db, const std::vector<Marca>& marcas) {
    // One query per key and side, however many rows were marked.
    std::map<QString, Sentencia> consultas;
    for (const Marca& m : marcas) {
        const QStringList partes = m.texto.mid(2).split(QLatin1Char(':'));
        const QString clave = partes.value(0) + QLatin1Char(':') + partes.value(1);
        auto it = consultas.find(clave);
        if (it == consultas.end()) {
            const auto k = leer(db, partes.value(0).toLongLong());
            if (!k || partes.value(1).size() != 1) {
                continue;  // not a key's mark any more
            }
            it = consultas
                     .emplace(clave,
                              Sentencia(db, consultaPendiente(*k, partes[1].at(0).toLatin1())))
                     .first;
        }
        Sentencia& s = it->second;
        s.reset();
        for (std::size_t i = 0; i < m.valores.size(); ++i) {
            sqlite3_bind_value(s.get(), static_cast<int>(i) + 1, m.valores[i].get());
        }
        if (s.step()) {
            throw FalloSqlite{SQLITE_CONSTRAINT_TRIGGER, m.texto};
        }
    }
}

void Diferidas::correr(sqlite3* db, const std::function<void()>& cuerpo) {
    std::vector<Marca> marcas;
    std::vector<Marca>* antes = abiertas_;
    ejecutarSql(db, QStringLiteral("SAVEPOINT qx_fk"));
    try {
        abiertas_ = &marcas;
        cuerpo();
        abiertas_ = antes;
        comprobar(db, marcas);
    } catch (...) {
        abiertas_ = antes;
        // A failure that ended the transaction (a rule's ROLLBACK) took the
        // savepoint with it; nothing is left to undo then.
        sqlite3_exec(db, "ROLLBACK TO qx_fk; RELEASE qx_fk", nullptr, nullptr, nullptr);
        throw;
    }
    ejecutarSql(db, QStringLiteral("RELEASE qx_fk"));
}

}  // namespace ado::embedded::fk
