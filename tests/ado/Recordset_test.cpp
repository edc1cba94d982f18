#include "BasePorPrueba.h"

#include "ado/Constantes.h"

#include <QDateTime>

namespace {

using namespace pruebas;

class Recordset : public ConBase {
  protected:
    void SetUp() override {
        ConBase::SetUp();
        ejecutar(QStringLiteral(
            "CREATE TABLE TA_CONFIGURACION (Grupo nvarchar(50) NULL, Clave nvarchar(100) NOT NULL "
            "PRIMARY KEY, Valor nvarchar(10) NULL, ValorAux nvarchar(255) NULL, "
            "PoliticaNegocio bit NOT NULL CONSTRAINT DF_TA_CONFIGURACION_PN DEFAULT (0), "
            "Importe money NULL, Alta datetime NULL, Veces int NULL, Id int IDENTITY(1,1) NOT "
            "NULL)"));
        ejecutar(QStringLiteral(
            "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio) VALUES "
            "(N'BaseDeDatos', N'TIMEOUT', N'360', 1)\r\n"
            "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio) VALUES "
            "(N'Ventas', N'MAXDTO', N'15', 0)"));
    }

    std::unique_ptr<ado::Recordset> abrir(const QString& sql, int bloqueo = ado::adLockOptimistic) {
        auto rs = std::make_unique<ado::Recordset>();
        rs->Open(sql, cn, ado::adOpenDynamic, bloqueo, ado::adCmdUnspecified);
        return rs;
    }
};

TEST_F(Recordset, NavigatesAndReadsFieldsByNameAndIndex) {
    auto rs = abrir(QStringLiteral("SELECT Clave, Valor, ValorAux, PoliticaNegocio, Importe, Alta, "
                                   "Veces FROM TA_CONFIGURACION ORDER BY Clave"),
                    ado::adLockReadOnly);
    EXPECT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_FALSE(rs->BOF());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->fields()[QStringLiteral("clave")].Value().toString(), QStringLiteral("MAXDTO"));
    EXPECT_EQ(rs->fields()[0].Name(), QStringLiteral("Clave"));
    EXPECT_TRUE(rs->fields()[QStringLiteral("ValorAux")].IsNull());
    EXPECT_EQ(errorDe([&] { rs->fields()[QStringLiteral("NoEsta")]; }).number(),
              ado::adErrItemNotFound);
    EXPECT_EQ(errorDe([&] { rs->fields()[7]; }).number(), ado::adErrItemNotFound);

    struct Tipo {
        const char* campo;
        int tipo;
        long largo;
    } tipos[] = {{"Valor", ado::adVarWChar, 10},
                 {"PoliticaNegocio", ado::adBoolean, 2},
                 {"Importe", ado::adCurrency, 8},
                 {"Alta", ado::adDBTimeStamp, 16},
                 {"Veces", ado::adInteger, 4}};
    for (const Tipo& t : tipos) {
        SCOPED_TRACE(t.campo);
        const ado::Field f = rs->fields()[QString::fromLatin1(t.campo)];
        EXPECT_EQ(f.Type(), t.tipo);
        if (t.tipo == ado::adVarWChar) {
            EXPECT_EQ(f.DefinedSize(), t.largo);
        }
    }

    rs->MoveNext();
    EXPECT_EQ(rs->fields()[0].Value().toString(), QStringLiteral("TIMEOUT"));
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(errorDe([&] { rs->fields()[0].Value(); }).number(), ado::adErrNoCurrentRecord);
    EXPECT_EQ(errorDe([&] { rs->MoveNext(); }).number(), ado::adErrNoCurrentRecord);
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    rs->MoveFirst();
    EXPECT_EQ(rs->fields()[0].Value().toString(), QStringLiteral("MAXDTO"));
    rs->Close();
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    EXPECT_EQ(rs->RecordCount(), -1);
    EXPECT_EQ(errorDe([&] { rs->Close(); }).number(), ado::adErrObjectClosed);
    EXPECT_EQ(errorDe([&] { rs->EOF_(); }).number(), ado::adErrObjectClosed);
}

TEST_F(Recordset, EmptyResultIsBothBofAndEof) {
    auto rs = abrir(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE Clave = 'NADA'"));
    EXPECT_TRUE(rs->BOF());
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(errorDe([&] { rs->MoveFirst(); }).number(), ado::adErrNoCurrentRecord);
    // A statement without rows leaves the recordset closed.
    ado::Recordset sinFilas;
    sinFilas.Open(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = Valor"), cn);
    EXPECT_EQ(sinFilas.State(), ado::adStateClosed);
}

// The configuration store writes keys this way: a new row when the key is
// missing, the first row otherwise, through a one-table SELECT.
TEST_F(Recordset, AddNewAndUpdateWriteThroughToTheBaseTable) {
    const QString sql =
        QStringLiteral("SELECT * FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = '%1'");
    auto rs = abrir(sql.arg(QStringLiteral("THEME")));
    ASSERT_TRUE(rs->EOF_());
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), ado::adEditAdd);
    rs->fields()[QStringLiteral("Grupo")] = QStringLiteral("Apariencia");
    rs->fields()[QStringLiteral("Clave")] = QStringLiteral("THEME");
    rs->fields()[QStringLiteral("Valor")] = 2;  // a number into a text column
    rs->fields()[QStringLiteral("PoliticaNegocio")] = QStringLiteral("True");
    rs->fields()[QStringLiteral("Alta")] = QStringLiteral("2026-12-07 09:05:00");
    rs->Update();
    EXPECT_EQ(rs->EditMode(), ado::adEditNone);
    EXPECT_EQ(rs->fields()[QStringLiteral("Clave")].Value().toString(), QStringLiteral("THEME"));
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->Close();

    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'THEME'"))
                  .toString(),
              QStringLiteral("2"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT PoliticaNegocio FROM TA_CONFIGURACION WHERE Clave = 'THEME'"))
            .toBool(),
        true);

    rs = abrir(sql.arg(QStringLiteral("timeout")));  // the server's collation ignores case
    ASSERT_FALSE(rs->EOF_());
    rs->MoveFirst();
    rs->fields()[QStringLiteral("Valor")] = QStringLiteral("720");
    EXPECT_EQ(rs->EditMode(), ado::adEditInProgress);
    rs->Update();
    rs->Close();
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'"))
                  .toString(),
              QStringLiteral("720"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")).toInt(), 3);
}

TEST_F(Recordset, AFailedUpdateKeepsTheEditUntilCancelled) {
    auto rs = abrir(QStringLiteral("SELECT * FROM TA_CONFIGURACION"));
    rs->AddNew();
    rs->fields()[QStringLiteral("Clave")] = QStringLiteral("TIMEOUT");  // duplicate key
    const platform::RunError e = errorDe([&] { rs->Update(); });
    EXPECT_EQ(e.number(), ado::kIntegrityViolation);
    EXPECT_EQ(cn.errors().Item(0).NativeError, 2627);
    EXPECT_EQ(rs->EditMode(), ado::adEditAdd);
    // Closing with a pending edit is refused, as the error trap expects.
    EXPECT_EQ(errorDe([&] { rs->Close(); }).number(), ado::adErrIllegalOperation);
    rs->CancelUpdate();
    rs->Close();

    rs = abrir(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE Clave = 'MAXDTO'"));
    rs->fields()[QStringLiteral("Valor")] = QStringLiteral("mucho más de diez");
    EXPECT_EQ(errorDe([&] { rs->Update(); }).nativeError(), 8152);
    rs->CancelUpdate();
    EXPECT_EQ(rs->fields()[QStringLiteral("Valor")].Value().toString(), QStringLiteral("15"));
    EXPECT_EQ(
        errorDe([&] { rs->fields()[QStringLiteral("Veces")] = QStringLiteral("muchas"); }).number(),
        ado::adErrDataConversion);
}

TEST_F(Recordset, ReadOnlyAndMultiTableRecordsetsRefuseWrites) {
    ejecutar(
        QStringLiteral("CREATE TABLE TA_MENU (Clave nvarchar(20) NOT NULL PRIMARY KEY, Nombre "
                       "nvarchar(50) NULL)"));
    ejecutar(QStringLiteral("INSERT INTO TA_MENU VALUES (N'TIMEOUT', N'Espera')"));
    auto soloLectura = abrir(QStringLiteral("SELECT * FROM TA_CONFIGURACION"), ado::adLockReadOnly);
    EXPECT_EQ(errorDe([&] { soloLectura->AddNew(); }).number(), ado::adErrIllegalOperation);
    EXPECT_EQ(errorDe([&] { soloLectura->fields()[1] = QStringLiteral("x"); }).number(),
              ado::adErrIllegalOperation);

    auto union_ = abrir(QStringLiteral(
        "SELECT TA_CONFIGURACION.Valor, TA_MENU.Nombre FROM TA_CONFIGURACION INNER JOIN TA_MENU "
        "ON TA_CONFIGURACION.Clave = TA_MENU.Clave"));
    ASSERT_EQ(union_->RecordCount(), 1);
    EXPECT_EQ(errorDe([&] { union_->AddNew(); }).number(), ado::adErrIllegalOperation);
}

TEST_F(Recordset, RowsStayReadableButNotWritableAfterTheConnectionCloses) {
    auto rs = abrir(QStringLiteral("SELECT * FROM TA_CONFIGURACION ORDER BY Clave"));
    cn.Close();
    EXPECT_EQ(rs->fields()[QStringLiteral("Clave")].Value().toString(), QStringLiteral("MAXDTO"));
    EXPECT_EQ(errorDe([&] { rs->AddNew(); }).number(), ado::adErrInvalidConnection);
    cn.Open();  // a new opening does not revive the old recordset's link
    EXPECT_EQ(errorDe([&] { rs->fields()[QStringLiteral("Valor")] = 1; }).number(),
              ado::adErrInvalidConnection);
}

}  // namespace
