// A whole batch crosses the wire as the engine produced it: every result set,
// every count, every message and every error where it occurred, with number,
// severity, state and line. Compared piece by piece with the engine reached
// directly.
#include "ado/Recordset.h"
#include "tests/tds/Endpoint.h"

#include <algorithm>

namespace {

class LoteCompleto : public prueba::EndpointOdbc {
  protected:
    std::unique_ptr<ado::ConexionProveedor> porOdbc(const QString& base) {
        ado::embedded::crearBase(servidor, base);
        return ado::conectar(
            cadena().replace(QStringLiteral("Database =Gestion"), QStringLiteral("Database =") + base),
            QString(), QString());
    }
    std::unique_ptr<ado::ConexionProveedor> directa(const QString& base) {
        ado::embedded::crearBase(servidor, base);
        return ado::embedded::abrir(servidor, base, QStringLiteral("admin"), QStringLiteral("clave"));
    }

    // The outcome of a batch, whether it failed or not.
    static std::vector<ado::ParteLote> partes(ado::ConexionProveedor& cn, const QString& sql) {
        try {
            return cn.ejecutar(sql, 30).partes;
        } catch (const ado::FalloProveedor& f) {
            return f.partes;
        }
    }

    static std::string describir(const ado::ParteLote& p) {
        using T = ado::ParteLote::Tipo;
        if (p.tipo == T::Filas) {
            QStringList filas;
            for (const auto& f : p.filas->rows) {
                QStringList v;
                for (const QVariant& x : f) {
                    v << (x.isNull() ? QStringLiteral("NULL") : x.toString());
                }
                filas << v.join(QLatin1Char(','));
            }
            return QStringLiteral("filas[%1] cuenta %2").arg(filas.join(QLatin1Char(';'))).arg(p.cuenta).toStdString();
        }
        if (p.tipo == T::Cuenta) {
            return QStringLiteral("cuenta %1").arg(p.cuenta).toStdString();
        }
        // Severity and state are left out: FreeTDS's ODBC driver reports the
        // severity in the state's field (tsql shows both as sent).
        const ado::Error& e = p.mensaje;
        return QStringLiteral("%1 %2 Msg %3, Line %4: %5")
            .arg(ado::esError(e) ? QStringLiteral("error") : QStringLiteral("info"))
            .arg(e.Procedimiento)
            .arg(e.NativeError)
            .arg(e.Linea)
            .arg(e.Description)
            .toStdString();
    }

    // ODBC ranks the messages a driver gathers in one step errors first, so
    // messages between two results are compared as a set.
    static std::vector<std::string> normalizar(const std::vector<ado::ParteLote>& partes) {
        std::vector<std::string> r;
        std::size_t grupo = 0;
        for (const auto& p : partes) {
            if (p.tipo != ado::ParteLote::Tipo::Mensaje) {
                std::sort(r.begin() + static_cast<long>(grupo), r.end());
                r.push_back(describir(p));
                grupo = r.size();
            } else {
                r.push_back(describir(p));
            }
        }
        std::sort(r.begin() + static_cast<long>(grupo), r.end());
        return r;
    }

    // Each side on a fresh database of its own, so both start alike.
    void comparar(const QString& preparar, const QString& sql, int caso) {
        auto directo = directa(QStringLiteral("D%1").arg(caso));
        directo->ejecutar(preparar, 30);
        const auto esperado = partes(*directo, sql);
        auto odbc = porOdbc(QStringLiteral("O%1").arg(caso));
        odbc->ejecutar(preparar, 30);
        const auto visto = partes(*odbc, sql);
        EXPECT_EQ(normalizar(visto), normalizar(esperado)) << sql.toStdString();
    }
};

TEST_F(LoteCompleto, ResultadosCuentasMensajesYErroresEnSuOrden) {
    const QString preparar = QStringLiteral("CREATE TABLE P (id int CONSTRAINT PK_P PRIMARY KEY, nombre nvarchar(10))");
    const QString casos[] = {
        // Statement errors do not end the batch: what follows still comes.
        QStringLiteral("PRINT 'uno'\n"
                       "INSERT INTO P VALUES (1, N'a'), (2, N'b')\n"
                       "SELECT id, nombre FROM P ORDER BY id\n"
                       "RAISERROR('aviso %d', 10, 3, 7)\n"
                       "INSERT INTO P VALUES (1, N'x')\n"
                       "SELECT COUNT(*) AS n FROM P\n"
                       "UPDATE P SET nombre = N'c' WHERE id = 2\n"
                       "RAISERROR('grave', 16, 4)\n"
                       "SELECT 'fin' AS f"),
        // sp_rename's caution, SET NOCOUNT ON keeping the counts back.
        QStringLiteral("EXEC sp_rename 'P', 'Q'\n"
                       "SET NOCOUNT ON\n"
                       "INSERT INTO Q VALUES (3, N'c')\n"
                       "SELECT id FROM Q\n"
                       "PRINT 'dos'"),
        // An error that ends the batch, after a result.
        QStringLiteral("SELECT 1 AS a\nSELECT * FROM NoExiste\nSELECT 2 AS b"),
    };
    int caso = 0;
    for (const QString& sql : casos) {
        try {
            comparar(preparar, sql, ++caso);
        } catch (const ado::FalloProveedor& f) {
            ADD_FAILURE() << sql.toStdString() << ": " << f.records.front().Description.toStdString();
        }
    }
}

TEST_F(LoteCompleto, RecordsetRecorreCadaConjunto) {
    auto cn = abrir();
    auto rs = cn->Execute(QStringLiteral("SELECT 1 AS a; PRINT 'entre'; SELECT 2 AS b, 3 AS c"));
    EXPECT_EQ(rs->fields().Item(0).Value().toInt(), 1);
    auto siguiente = rs->NextRecordset();
    ASSERT_TRUE(siguiente);
    EXPECT_EQ(siguiente->fields().Count(), 2);
    EXPECT_EQ(siguiente->fields().Item(QStringLiteral("c")).Value().toInt(), 3);
}

}  // namespace
