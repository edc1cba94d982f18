// Translation of the family's connection strings into ODBC connection strings.
#include "ado/odbc/CadenaOdbc.h"
#include "ado/Constantes.h"
#include "ado/Proveedor.h"

#include "tests/odbc/Impresion.h"

#include <gtest/gtest.h>

namespace {

using ado::odbc::AjustesOdbc;
using ado::odbc::ControladorOdbc;
using ado::odbc::traducir;

const ControladorOdbc kMs18{QStringLiteral("ODBC Driver 18 for SQL Server"),
                            QStringLiteral("/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.so")};
const ControladorOdbc kMs17{QStringLiteral("ODBC Driver 17 for SQL Server"),
                            QStringLiteral("/opt/microsoft/msodbcsql17/lib64/libmsodbcsql-17.so")};
const ControladorOdbc kFreeTds{QStringLiteral("FreeTDS"),
                               QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so")};
const ControladorOdbc kTdsPropio{QStringLiteral("SQL Produccion"),
                                 QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so")};
const ControladorOdbc kOracle{QStringLiteral("Oracle 21 ODBC driver"),
                              QStringLiteral("/opt/oracle/instantclient_21/libsqora.so.21.1")};
const ControladorOdbc kMdb{QStringLiteral("MDBTools"), QStringLiteral("libmdbodbc.so")};
const ControladorOdbc kAccessMs{QStringLiteral("Microsoft Access Driver (*.mdb)"),
                                QStringLiteral("odbcjt32.dll")};
const ControladorOdbc kSqlite{QStringLiteral("SQLite3"), QStringLiteral("libsqlite3odbc.so")};

AjustesOdbc ajustes(QString driver = {}, QString encrypt = QStringLiteral("yes"),
                    bool confiar = false, QString extra = {}) {
    AjustesOdbc a;
    a.sqlServerDriver = std::move(driver);
    a.encrypt = std::move(encrypt);
    a.trustServerCertificate = confiar;
    a.sqlServerExtra = std::move(extra);
    return a;
}

struct Caso {
    const char* nombre;
    QString cadena;
    std::vector<ControladorOdbc> instalados;
    AjustesOdbc ajustes;
    QString esperado;
    QString usuario = {};
    QString clave = {};
    QString oculta = {};  // the password every message must blank out, when checked
};

TEST(TraduccionCadena, SqlServerOracleYAccess) {
    const QString seguro = QStringLiteral("Encrypt=yes;TrustServerCertificate=no;APP=Quillon;");
    const QString ms18 = QStringLiteral("Driver={ODBC Driver 18 for SQL Server};");
    const Caso casos[] = {
        {"host",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV1;Database =Base;UId=sa;Pwd=;"),
         {kSqlite, kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=SRV1;Database=Base;UID=sa;") + seguro},
        {"host\\instance",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV1\\ZIMORA;Database =Base;UId=sa;Pwd=x;"),
         {kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=SRV1\\ZIMORA;Database=Base;UID=sa;PWD=x;") + seguro},
        {"host,port",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=10.0.0.5,1444;Database =Base;"),
         {kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=10.0.0.5,1444;Database=Base;") + seguro},
        {"host:port of the registry",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=srv.empresa.local:1444;Database =Base;"),
         {kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=srv.empresa.local,1444;Database=Base;") + seguro},
        {"(local) with an instance",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=(local)\\SQLEXPRESS;Database =Base;"),
         {kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=localhost\\SQLEXPRESS;Database=Base;") + seguro},
        {"18 before 17 before FreeTDS",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =B;"),
         {kFreeTds, kMs17},
         ajustes(),
         QStringLiteral("Driver={ODBC Driver 17 for SQL Server};Server=S;Database=B;") + seguro},
        {"FreeTDS host:port",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV1:1444;Database =B;UId=u;Pwd=p;"),
         {kFreeTds},
         ajustes(),
         QStringLiteral("Driver={FreeTDS};Server=SRV1;Port=1444;Database=B;UID=u;PWD=p;"
                        "Encryption=require;ClientCharset=UTF-8;APP=Quillon;")},
        {"FreeTDS host,port",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV1,1444;Database =B;"),
         {kFreeTds},
         ajustes(),
         QStringLiteral("Driver={FreeTDS};Server=SRV1;Port=1444;Database=B;"
                        "Encryption=require;ClientCharset=UTF-8;APP=Quillon;")},
        {"FreeTDS host\\instance",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV1\\ZIMORA;Database =B;"),
         {kFreeTds},
         ajustes(QString(), QStringLiteral("no")),
         QStringLiteral("Driver={FreeTDS};Server=SRV1\\ZIMORA;Database=B;"
                        "Encryption=request;ClientCharset=UTF-8;APP=Quillon;")},
        {"setting picks FreeTDS over an installed 18",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =B;"),
         {kMs18, kFreeTds},
         ajustes(QStringLiteral("freetds")),
         QStringLiteral("Driver={FreeTDS};Server=S;Database=B;"
                        "Encryption=require;ClientCharset=UTF-8;APP=Quillon;")},
        {"a FreeTDS library under another name",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S,1500;Database =B;"),
         {kTdsPropio},
         ajustes(QStringLiteral("SQL Produccion")),
         QStringLiteral("Driver={SQL Produccion};Server=S;Port=1500;Database=B;"
                        "Encryption=require;ClientCharset=UTF-8;APP=Quillon;")},
        {"encryption strict, certificate trusted, extra keywords",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =B;"),
         {kMs18},
         ajustes(QString(), QStringLiteral("strict"), true,
                 QStringLiteral("MultiSubnetFailover=yes")),
         ms18 + QStringLiteral("Server=S;Database=B;Encrypt=strict;TrustServerCertificate=yes;"
                               "APP=Quillon;MultiSubnetFailover=yes;")},
        {"quoted password with ; and } cannot add attributes",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =B;UId=sa;Pwd=\"a;Driver=x}\";"),
         {kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=S;Database=B;UID=sa;PWD={a;Driver=x}}};") + seguro},
        {"password with ; in braces",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =B;UId=sa;Pwd={ab;cd};"),
         {kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=S;Database=B;UID=sa;PWD={ab;cd};") + seguro},
        {"ADO's user and password arguments win",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =B;UId=viejo;Pwd=vieja;"),
         {kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=S;Database=B;UID=nuevo;PWD={n{ueva};") + seguro,
         QStringLiteral("nuevo"),
         QStringLiteral("n{ueva")},
        {"integrated security",
         QStringLiteral(
             "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=S;Initial Catalog=B"),
         {kMs18},
         ajustes(),
         ms18 + QStringLiteral("Server=S;Database=B;Trusted_Connection=yes;") + seguro},
        {"Oracle",
         QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=;"),
         {kMs18, kOracle},
         ajustes(),
         QStringLiteral("Driver={Oracle 21 ODBC driver};DBQ=ORCL;UID=u;")},
        {"Access 4.0 through MDBTools",
         QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/datos/base.mdb;User "
                        "Id=Admin;Password=;"),
         {kMdb},
         ajustes(),
         QStringLiteral(
             "Driver={MDBTools};DBQ=/datos/base.mdb;Database=/datos/base.mdb;UID=Admin;")},
        {"Access 3.51 with a database password",
         QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.3.51;Data Source =C:\\Datos\\b.mdb;"
                        "Jet OLEDB:Database Password=clave;"),
         {kAccessMs},
         ajustes(),
         QStringLiteral(
             "Driver={Microsoft Access Driver (*.mdb)};DBQ=C:\\Datos\\b.mdb;PWD=clave;")},
        {"an ODBC string of a DSN stays as it is",
         QStringLiteral("DSN=Produccion;Database=B"),
         {},
         ajustes(),
         QStringLiteral("DSN=Produccion;Database=B;UID=u;PWD=p;"),
         QStringLiteral("u"),
         QStringLiteral("p")},
        // The bridge's User ID and Password reach the driver as UID and PWD.
        {"OLE DB's bridge to ODBC",
         QStringLiteral(
             "Provider=MSDASQL.1;Extended Properties=\"DSN=Prod;APP=x\";User ID=u;Password='a;b'"),
         {},
         ajustes(),
         QStringLiteral("DSN=Prod;APP=x;UID=u;PWD={a;b};"),
         {},
         {},
         QStringLiteral("a;b")},
        {"OLE DB's bridge: the ODBC part's own login stands",
         QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=P;UID=d;PWD=q\";User ID=u;"
                        "Password=o"),
         {},
         ajustes(),
         QStringLiteral("DSN=P;UID=d;PWD=q;"),
         {},
         {},
         QStringLiteral("q")},
        {"OLE DB's bridge: ADO's arguments win",
         QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=P\";User ID=u;Password=o"),
         {},
         ajustes(),
         QStringLiteral("DSN=P;UID=n;PWD=m;"),
         QStringLiteral("n"),
         QStringLiteral("m"),
         QStringLiteral("m")},
        {"OLE DB's bridge without extended properties",
         QStringLiteral("Provider=MSDASQL;Driver={SQLite3};Database=\"/tmp/a;b.db\";User ID=u;Pwd=x"),
         {},
         ajustes(),
         QStringLiteral("Driver=SQLite3;Database={/tmp/a;b.db};UID=u;PWD=x;"),
         {},
         {},
         QStringLiteral("x")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto t = traducir(c.cadena, c.usuario, c.clave, c.ajustes, c.instalados);
        EXPECT_EQ(t.odbc, c.esperado);
        if (!c.oculta.isNull()) {
            EXPECT_EQ(t.clave, c.oculta);
        }
    }
}

TEST(TraduccionCadena, SinControladorDiceQueInstalarYQueAjusteLoNombra) {
    struct Falta {
        const char* nombre;
        QString cadena;
        AjustesOdbc ajustes;
        QStringList menciona;
    };
    AjustesOdbc conOracle;
    conOracle.oracleDriver = QStringLiteral("Oracle 19");
    const Falta casos[] = {
        {"SQL Server",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S;Database =B;"),
         ajustes(),
         {QStringLiteral("msodbcsql18"), QStringLiteral("tdsodbc"),
          QStringLiteral("SqlServerDriver"), QStringLiteral("[ODBC]"),
          QStringLiteral("DE000da.INI")}},
        {"SQL Server driver named but absent",
         QStringLiteral("PROVIDER=SQLOLEDB;Server=S;"),
         ajustes(QStringLiteral("ODBC Driver 19 for SQL Server")),
         {QStringLiteral("\"ODBC Driver 19 for SQL Server\""), QStringLiteral("SqlServerDriver")}},
        {"Oracle",
         QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;"),
         ajustes(),
         {QStringLiteral("Instant Client"), QStringLiteral("OracleDriver")}},
        {"Oracle named but absent",
         QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;"),
         conOracle,
         {QStringLiteral("\"Oracle 19\""), QStringLiteral("OracleDriver")}},
        {"Access",
         QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =b.mdb;"),
         ajustes(),
         {QStringLiteral("odbc-mdbtools"), QStringLiteral("AccessDriver")}},
        {"unknown provider",
         QStringLiteral("Provider=SQLXMLOLEDB;Data Source=x"),
         ajustes(),
         {QStringLiteral("SQLXMLOLEDB")}},
    };
    for (const Falta& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            traducir(c.cadena, {}, {}, c.ajustes, {kSqlite});
            ADD_FAILURE() << "no error";
        } catch (const ado::FalloProveedor& f) {
            ASSERT_EQ(f.records.size(), 1u);
            EXPECT_EQ(f.records[0].Number, ado::adErrProviderNotFound);
            for (const QString& m : c.menciona) {
                EXPECT_TRUE(f.records[0].Description.contains(m))
                    << m.toStdString() << " not in " << f.records[0].Description.toStdString();
            }
        }
    }
}

TEST(TraduccionCadena, PartesDeUnaCadenaOleDb) {
    const auto p = ado::odbc::partirCadena(
        QStringLiteral(" Database =Mi Base ;Pwd=\"a;b\"\"c\";User Id='x';Pwd2=ab;cd;;Otro=1"));
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0],
              (ado::odbc::ParteCadena{QStringLiteral("Database"), QStringLiteral("Mi Base")}));
    EXPECT_EQ(p[1].second, QStringLiteral("a;b\"c"));
    EXPECT_EQ(p[2].second, QStringLiteral("x"));
    EXPECT_EQ(p[3].second, QStringLiteral("ab"));  // an unquoted value ends at its ";"
    EXPECT_EQ(p[4].second, QStringLiteral("1"));
}

TEST(TraduccionCadena, ServidoresYValoresOdbc) {
    using ado::odbc::partirServidor;
    EXPECT_EQ(partirServidor(QStringLiteral("h\\i,99")).puerto, QStringLiteral("99"));
    EXPECT_EQ(partirServidor(QStringLiteral("h\\i,99")).instancia, QStringLiteral("i"));
    EXPECT_EQ(partirServidor(QStringLiteral("tcp:h,99")).host, QStringLiteral("h"));
    EXPECT_EQ(partirServidor(QStringLiteral(".")).host, QStringLiteral("localhost"));
    EXPECT_EQ(partirServidor(QStringLiteral("fe80::1")).puerto, QString());  // an IPv6 address

    using ado::odbc::valorOdbc;
    EXPECT_EQ(valorOdbc(QStringLiteral("simple")), QStringLiteral("simple"));
    EXPECT_EQ(valorOdbc(QStringLiteral("a;b")), QStringLiteral("{a;b}"));
    EXPECT_EQ(valorOdbc(QStringLiteral("}a")), QStringLiteral("{}}a}"));
    EXPECT_EQ(valorOdbc(QStringLiteral(" a")), QStringLiteral("{ a}"));
}

}  // namespace
