// The catalogue procedures drivers call (sp_tables, sp_columns, sp_pkeys)
// answer for the connection's database, and refuse another one by name as
// SQL Server does, directly and as a driver meets it through the endpoint.
#include "ado/tds/TdsCatalogo.h"
#include "tests/tds/Endpoint.h"

namespace {

class Catalogo : public prueba::EndpointOdbc {
  protected:
    void SetUp() override {
        EndpointOdbc::SetUp();
        ado::embedded::crearBase(servidor, QStringLiteral("Otra"));
        for (const char* base : {"Gestion", "Otra"}) {
            auto cn = ado::embedded::abrir(servidor, QString::fromLatin1(base),
                                           QStringLiteral("admin"), QStringLiteral("clave"));
            cn->ejecutar(QStringLiteral("CREATE TABLE Clientes (id int PRIMARY KEY, nombre "
                                        "nvarchar(20))"),
                         30);
        }
        auto otra = ado::embedded::abrir(servidor, QStringLiteral("Otra"), QStringLiteral("admin"),
                                         QStringLiteral("clave"));
        otra->ejecutar(QStringLiteral("CREATE TABLE SoloEnOtra (x int)"), 30);
    }
};

TEST_F(Catalogo, ElCalificadorNombraLaBaseActualOSeRechazaCon15250) {
    auto cn = ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                                   QStringLiteral("clave"));
    struct Caso {
        const char* procedimiento;
        const char* calificador;  // by name; "" when not given
        bool porPosicion;
        long error;  // 0: it answers
        int filas;
    };
    const Caso casos[] = {
        {"sp_columns", "", false, 0, 2},
        {"sp_columns", "Gestion", false, 0, 2},
        {"sp_columns", "gestion", true, 0, 2},
        {"sp_columns", "Otra", false, 15250, 0},
        {"sp_columns", "Otra", true, 15250, 0},
        {"sp_pkeys", "GESTION", false, 0, 1},
        {"sp_pkeys", "Otra", false, 15250, 0},
        {"sp_tables", "Gestion", false, 0, 1},
        {"sp_tables", "%", false, 0, 1},
        {"sp_tables", "Otra", true, 15250, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.procedimiento) + " " + c.calificador);
        std::vector<ado::tds::ParametroRpc> p;
        const auto param = [&](const char* nombre, const QVariant& v) {
            p.push_back({c.porPosicion ? QString() : QString::fromLatin1(nombre), false, 0, v});
        };
        param("@table_name", QStringLiteral("Clientes"));
        param("@table_owner", QVariant());
        if (*c.calificador || c.porPosicion) {
            param("@table_qualifier", *c.calificador ? QVariant(QString::fromLatin1(c.calificador))
                                                     : QVariant());
        }
        const auto procedimiento =
            ado::tds::procedimientoDeCatalogo(QString::fromLatin1(c.procedimiento));
        ASSERT_TRUE(procedimiento);
        try {
            const ado::ResultadoLote r = procedimiento(*cn, p);
            EXPECT_EQ(c.error, 0);
            ASSERT_TRUE(r.filas);
            EXPECT_EQ(static_cast<int>(r.filas->rows.size()), c.filas);
        } catch (const ado::FalloProveedor& f) {
            ASSERT_FALSE(f.records.empty());
            const ado::Error& e = f.records.front();
            EXPECT_EQ(e.NativeError, c.error) << e.Description.toStdString();
            EXPECT_EQ(e.Severidad, 16);
            EXPECT_EQ(e.Procedimiento, QString::fromLatin1(c.procedimiento));
            EXPECT_EQ(e.Description, QStringLiteral("The database name component of the object "
                                                    "qualifier must be the name of the current "
                                                    "database."));
        }
    }
}

TEST_F(Catalogo, UnControladorQuePideOtraBaseRecibeElErrorDelServidor) {
    auto cn = ado::conectar(cadena(), QString(), QString());
    const ado::Filas propias =
        cn->schema(ado::adSchemaColumns, {QStringLiteral("Gestion"), QVariant(), QStringLiteral("Clientes")});
    EXPECT_EQ(propias.rows.size(), 2u);
    try {
        const ado::Filas ajenas = cn->schema(
            ado::adSchemaColumns, {QStringLiteral("Otra"), QVariant(), QStringLiteral("SoloEnOtra")});
        ADD_FAILURE() << "another database's columns were answered with " << ajenas.rows.size()
                      << " rows";
    } catch (const ado::FalloProveedor& f) {
        ASSERT_FALSE(f.records.empty());
        EXPECT_EQ(f.records.front().NativeError, 15250) << f.records.front().Description.toStdString();
    }
}

}  // namespace
