// Quillon's ODBC provider against SQL Server's wire protocol: the family's
// connection string through Debian's FreeTDS driver to the endpoint, which
// serves the embedded engine. What the provider sees must be what the engine
// says when reached directly.
#include "ado/Recordset.h"

#include <QDateTime>
#include "tests/tds/Endpoint.h"

#include <atomic>
#include <thread>

namespace {

using OdbcSobreTds = prueba::EndpointOdbc;

TEST_F(OdbcSobreTds, MensajesInformativosQuedanEnErrorsSinLanzar) {
    auto cn = abrir();
    cn->Execute(QStringLiteral("PRINT 'hola'"));
    ASSERT_EQ(cn->errors().Count(), 1);
    EXPECT_EQ(cn->errors().Item(0).Description, QStringLiteral("hola"));
    EXPECT_EQ(cn->errors().Item(0).NativeError, 0);

    cn->Execute(QStringLiteral("RAISERROR('cuidado', 10, 1)"));
    ASSERT_EQ(cn->errors().Count(), 1);
    EXPECT_EQ(cn->errors().Item(0).NativeError, 50000);
}

TEST_F(OdbcSobreTds, ErroresLanzanConSuNumeroNativo) {
    auto cn = abrir();
    cn->Execute(QStringLiteral("CREATE TABLE T (id int PRIMARY KEY)"));
    cn->Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    const struct {
        const char* sql;
        long nativo;
    } casos[] = {
        {"RAISERROR('grave', 16, 1)", 50000},
        {"SELECT * FROM NoExiste", 208},
        {"INSERT INTO T VALUES (1)", 2627},
        {"SELECT 1 +", 102},
    };
    for (const auto& c : casos) {
        const ado::Error e = falla(*cn, QString::fromLatin1(c.sql));
        EXPECT_EQ(e.NativeError, c.nativo) << c.sql << ": " << e.Description.toStdString();
    }
}

TEST_F(OdbcSobreTds, CuentasDeFilasSonLasDelServidor) {
    auto cn = abrir();
    cn->Execute(QStringLiteral("CREATE TABLE T (id int, v int)"));
    long n = -1;
    cn->Execute(QStringLiteral("INSERT INTO T VALUES (1, 0), (2, 0), (3, 5)"), &n);
    EXPECT_EQ(n, 3);
    cn->Execute(QStringLiteral("UPDATE T SET v = 1 WHERE v = 0"), &n);
    EXPECT_EQ(n, 2);
    cn->Execute(QStringLiteral("DELETE FROM T WHERE id = 99"), &n);
    EXPECT_EQ(n, 0);
}

TEST_F(OdbcSobreTds, CadaTipoLlegaComoDelMotorDirecto) {
    const QString crear = QStringLiteral(
        "CREATE TABLE Tipos (i int, b bigint, s smallint, t tinyint, bt bit, d decimal(10,2), "
        "n numeric(18,4), m money, f float, r real, dt datetime, sd smalldatetime, "
        "nv nvarchar(30), v varchar(30), nc nchar(5), c char(5), nm nvarchar(4000), "
        "tx text, ntx ntext, g uniqueidentifier, nada int)");
    const QString insertar = QStringLiteral(
        "INSERT INTO Tipos VALUES (-7, 9000000000, 300, 200, 1, 1234.56, -0.0001, 12.3456, "
        "1.5e10, 2.5, '2024-02-29 13:45:10.997', '2024-02-29 13:45', N'Peña €', 'Camión', N'ab', "
        "'cd', REPLICATE(N'x', 3000), 'texto largo', N'ñandú', "
        "'6F9619FF-8B86-D011-B42D-00C04FC964FF', NULL)");
    auto odbc = abrir();
    odbc->Execute(crear);
    odbc->Execute(insertar);
    auto directo = ado::embedded::abrir(servidor, QStringLiteral("Gestion"),
                                        QStringLiteral("admin"), QStringLiteral("clave"));
    const auto esperado = directo->ejecutar(QStringLiteral("SELECT * FROM Tipos"), 30);
    ASSERT_TRUE(esperado.filas);
    auto rs = odbc->Execute(QStringLiteral("SELECT * FROM Tipos"));
    ASSERT_EQ(rs->fields().Count(), static_cast<int>(esperado.filas->columns.size()));
    for (int i = 0; i < rs->fields().Count(); ++i) {
        const auto& col = esperado.filas->columns[static_cast<std::size_t>(i)];
        const QVariant e = esperado.filas->rows.front()[static_cast<std::size_t>(i)];
        const QVariant v = rs->fields().Item(i).Value();
        EXPECT_EQ(rs->fields().Item(i).Name(), col.name);
        EXPECT_EQ(v.isNull(), e.isNull()) << col.name.toStdString();
        if (e.typeId() == QMetaType::Double) {
            EXPECT_NEAR(v.toDouble(), e.toDouble(), 1e-6) << col.name.toStdString();
        } else if (e.typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(v.toDateTime(), e.toDateTime()) << col.name.toStdString();
        } else {
            EXPECT_EQ(v.toString(), e.toString()) << col.name.toStdString();
        }
    }
}

TEST_F(OdbcSobreTds, HoraDatetime2YDatetimeoffsetLleganConSusDigitosYSuDesfase) {
    auto odbc = abrir();
    odbc->Execute(QStringLiteral(
        "CREATE TABLE Fechas (t time(3), d2 datetime2(2), d7 datetime2, o datetimeoffset(4), "
        "oz datetimeoffset, oneg datetimeoffset(3), nada datetimeoffset(0))"));
    odbc->Execute(QStringLiteral(
        "INSERT INTO Fechas VALUES ('23:59:58.987', '0001-01-01 00:00:00.25', "
        "'9999-12-31 23:59:59.9999999', '2024-01-02 00:30:05.1239 +02:00', "
        "'2024-06-30 21:15:00.123 +00:00', '2024-06-30 21:15:00.123 -05:30', NULL)"));
    auto directo = ado::embedded::abrir(servidor, QStringLiteral("Gestion"),
                                        QStringLiteral("admin"), QStringLiteral("clave"));
    const auto esperado = directo->ejecutar(QStringLiteral("SELECT * FROM Fechas"), 30);
    ASSERT_TRUE(esperado.filas);
    auto rs = odbc->Execute(QStringLiteral("SELECT * FROM Fechas"));
    ASSERT_EQ(rs->fields().Count(), static_cast<int>(esperado.filas->columns.size()));
    for (int i = 0; i < rs->fields().Count(); ++i) {
        const auto& col = esperado.filas->columns[static_cast<std::size_t>(i)];
        SCOPED_TRACE(col.name.toStdString());
        const QVariant e = esperado.filas->rows.front()[static_cast<std::size_t>(i)];
        const QVariant v = rs->fields().Item(i).Value();
        EXPECT_EQ(rs->fields().Item(i).Type(), col.type);
        EXPECT_EQ(v.isNull(), e.isNull());
        EXPECT_EQ(v.typeId(), e.typeId()) << v.typeName() << " " << e.typeName();
        if (e.typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(v.toDateTime(), e.toDateTime()) << v.toDateTime().toString(Qt::ISODateWithMs).toStdString();
            EXPECT_EQ(v.toDateTime().offsetFromUtc(), e.toDateTime().offsetFromUtc());
        } else {
            EXPECT_EQ(v, e);
        }
    }
}

TEST_F(OdbcSobreTds, ClaveErroneaEs18456) {
    ado::Connection cn;
    EXPECT_THROW(cn.Open(cadena(QStringLiteral("mala"))), platform::RunError);
    ASSERT_GE(cn.errors().Count(), 1);
    bool hay = false;
    for (const ado::Error& e : cn.errors()) {
        hay = hay || (e.NativeError == 18456 &&
                      e.Description.contains(QStringLiteral("Login failed for user 'admin'")));
    }
    EXPECT_TRUE(hay);
}

TEST_F(OdbcSobreTds, UnClienteQueExigeCifradoRecibeUnRechazoClaro) {
    ajustar(ado::odbc::kClaveEncrypt, QStringLiteral("yes"));
    ado::Connection cn;
    EXPECT_THROW(cn.Open(cadena()), platform::RunError);
    const QString registro = registroCon(QStringLiteral("cifrado"));
    EXPECT_TRUE(registro.contains(QStringLiteral("sin cifrado"))) << registro.toStdString();
}

TEST_F(OdbcSobreTds, VariosClientesInsertanALaVezSinPerderFilas) {
    abrir()->Execute(QStringLiteral("CREATE TABLE Carga (cliente int, n int)"));
    constexpr int kClientes = 8;
    std::atomic<int> confirmadas{0};
    std::atomic<int> fallos{0};
    std::atomic<bool> seguir{true};
    std::vector<std::thread> hilos;
    for (int c = 0; c < kClientes; ++c) {
        hilos.emplace_back([&, c] {
            try {
                auto cn = abrir();
                for (int n = 0; seguir; ++n) {
                    try {
                        cn->Execute(QStringLiteral("INSERT INTO Carga VALUES (%1, %2)").arg(c).arg(n));
                        ++confirmadas;
                    } catch (const platform::RunError&) {
                        // A lock time-out (1222) loses nothing: the row was not written.
                        if (cn->errors().Count() == 0 || cn->errors().Item(0).NativeError != 1222) {
                            ++fallos;
                        }
                    }
                }
            } catch (const platform::RunError&) {
                ++fallos;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    seguir = false;
    for (auto& h : hilos) {
        h.join();
    }
    EXPECT_EQ(fallos, 0);
    auto rs = abrir()->Execute(QStringLiteral("SELECT COUNT(*) FROM Carga"));
    EXPECT_EQ(rs->fields().Item(0).Value().toInt(), confirmadas.load());
    EXPECT_GT(confirmadas.load(), kClientes);
}

}  // namespace

namespace {

using OdbcSobreTds2 = prueba::EndpointOdbc;

void llenar(ado::Connection& cn, int filas) {
    cn.Execute(QStringLiteral("CREATE TABLE T (id int)"));
    QStringList valores;
    for (int i = 1; i <= filas; ++i) {
        valores << QStringLiteral("(%1)").arg(i);
    }
    cn.Execute(QStringLiteral("INSERT INTO T VALUES ") + valores.join(QLatin1Char(',')));
}

TEST_F(OdbcSobreTds2, ElTiempoLimiteCancelaLaSentenciaYLaConexionSigue) {
    auto cn = abrir();
    llenar(*cn, 200);
    cn->CommandTimeout = 1;
    // 1.6 billion combinations: only a cancel that reaches the engine ends it.
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_THROW(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T a, T b, T c, T d")),
                 platform::RunError);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
    ASSERT_GE(cn->errors().Count(), 1);
    EXPECT_EQ(cn->errors().Item(0).SQLState, QStringLiteral("HYT00"));
    auto rs = cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T"));
    EXPECT_EQ(rs->fields().Item(0).Value().toInt(), 200);
}

TEST_F(OdbcSobreTds2, UnRecordsetEscribeConParametros) {
    auto cn = abrir();
    cn->Execute(QStringLiteral(
        "CREATE TABLE Clientes (id int PRIMARY KEY, nombre nvarchar(20), saldo decimal(10,2))"));
    ado::Recordset rs;
    rs.CursorLocation = ado::adUseClient;
    rs.Open(QStringLiteral("SELECT id, nombre, saldo FROM Clientes"), *cn, ado::adOpenDynamic,
            ado::adLockOptimistic);
    rs.AddNew();
    rs[QStringLiteral("id")] = 1;
    rs[QStringLiteral("nombre")] = QStringLiteral("O'Brien -- ñ");
    rs[QStringLiteral("saldo")] = 12.5;
    rs.Update();
    auto leido = cn->Execute(QStringLiteral("SELECT nombre, saldo FROM Clientes WHERE id = 1"));
    EXPECT_EQ(leido->fields().Item(0).Value().toString(), QStringLiteral("O'Brien -- ñ"));
    EXPECT_DOUBLE_EQ(leido->fields().Item(1).Value().toDouble(), 12.5);
}

TEST_F(OdbcSobreTds2, TransaccionesEntreLotes) {
    auto cn = abrir();
    cn->Execute(QStringLiteral("CREATE TABLE M (id int)"));
    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO M VALUES (1)"));
    cn->RollbackTrans();
    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO M VALUES (2)"));
    cn->CommitTrans();
    auto rs = cn->Execute(QStringLiteral("SELECT COUNT(*), MAX(id) FROM M"));
    EXPECT_EQ(rs->fields().Item(0).Value().toInt(), 1);
    EXPECT_EQ(rs->fields().Item(1).Value().toInt(), 2);
}

TEST_F(OdbcSobreTds2, UnBloqueoDeOtraConexionEs1222TrasElLockTimeout) {
    auto duena = abrir();
    duena->Execute(QStringLiteral("CREATE TABLE B (id int)"));
    duena->BeginTrans();
    duena->Execute(QStringLiteral("INSERT INTO B VALUES (1)"));
    auto otra = abrir();
    otra->Execute(QStringLiteral("SET LOCK_TIMEOUT 200"));
    const auto inicio = std::chrono::steady_clock::now();
    const ado::Error e = falla(*otra, QStringLiteral("INSERT INTO B VALUES (2)"));
    EXPECT_EQ(e.NativeError, 1222) << e.Description.toStdString();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
    duena->CommitTrans();
    otra->Execute(QStringLiteral("INSERT INTO B VALUES (2)"));
    auto rs = otra->Execute(QStringLiteral("SELECT COUNT(*) FROM B"));
    EXPECT_EQ(rs->fields().Item(0).Value().toInt(), 2);
}

}  // namespace
