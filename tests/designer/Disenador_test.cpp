// The designer's browsing, saving and rules, driven against the demo server.
#include "tests/designer/ConDemo.h"

using prueba::ConDemo;

namespace {

QString columnaInfo(const QString& tabla, const QString& columna) {
    return QStringLiteral(
               "SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE, COLUMN_DEFAULT FROM "
               "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '%1' AND COLUMN_NAME = '%2'")
        .arg(tabla, columna);
}

}  // namespace

TEST_F(ConDemo, LoadListsTheCustomisableTablesAndBrowsesPlainAndCustomColumns) {
    for (const char* t : {"MA_VEHICULOS", "MA_CHOFERES", "MA_CUENTAS", "MA_CUENTASADIC",
                          "P_MA_EMPRESAS", "V_MA_ARTICULOS", "V_MA_MANTENIMIENTOS"}) {
        EXPECT_TRUE(d->tablas.contains(t)) << t;
    }
    EXPECT_EQ(d->tablas.size(), 7);
    EXPECT_EQ(d->tabla, d->tablas.first());
    EXPECT_FALSE(barra.BorrarEnabled());
    EXPECT_FALSE(d->CampoNuevo);

    d->seleccionarTabla("MA_VEHICULOS");
    EXPECT_EQ(d->campos.mid(0, 3), QStringList({"Codigo", "Matricula", "Modelo"}));
    EXPECT_EQ(d->campoSeleccionado, 0);
    // A plain column: shown, closed to editing, no save and no removal.
    d->seleccionarCampo(indiceDe("Matricula"));
    EXPECT_EQ(d->editor.txtFieldName, "Matricula");
    EXPECT_EQ(d->editor.cboFieldType, "nvarchar");
    EXPECT_EQ(d->editor.txtFieldSize, "20");
    EXPECT_FALSE(d->habilitacion.chkValida);
    EXPECT_FALSE(d->habilitacion.txtFieldName);
    EXPECT_FALSE(barra.GrabarEnabled());
    EXPECT_FALSE(barra.BorrarEnabled());

    // A custom column with a default and a rule: rule open, save and removal offered.
    ASSERT_TRUE(agregar("MA_VEHICULOS", "Km", "int", "", "0", ">", "-1", "Km invalido"));
    d->seleccionarCampo(indiceDe("P_Km"));
    EXPECT_EQ(d->editor.txtFieldName, "P_Km");
    EXPECT_EQ(d->editor.cboFieldType, "int");
    EXPECT_EQ(d->editor.txtFieldSize, "");
    EXPECT_TRUE(d->editor.txtDefaultValue.contains("0"));
    EXPECT_TRUE(d->editor.chkValida);
    EXPECT_TRUE(d->editor.txtValidationRule.contains("CREATE TRIGGER FMT_MA_VEHICULOS_P_Km"));
    EXPECT_TRUE(d->habilitacion.chkValida);
    EXPECT_TRUE(d->habilitacion.frmValida);
    EXPECT_FALSE(d->habilitacion.txtFieldName);  // an existing column keeps its name and type
    EXPECT_TRUE(barra.GrabarEnabled());
    EXPECT_TRUE(barra.BorrarEnabled());

    // "NUEVO" opens every editor control and closes removal.
    d->comando("NUEVO");
    EXPECT_TRUE(d->CampoNuevo);
    EXPECT_TRUE(d->habilitacion.txtFieldName);
    EXPECT_FALSE(d->habilitacion.txtFieldSize);  // only for nvarchar
    d->cboFieldType_Click("nvarchar");
    EXPECT_TRUE(d->habilitacion.txtFieldSize);
    EXPECT_FALSE(barra.BorrarEnabled());
    d->comando("CANCELAR");
    EXPECT_FALSE(d->CampoNuevo);
}

TEST_F(ConDemo, NewColumnsOfEveryTypeWithAndWithoutDefaultAndRule) {
    struct Caso {
        const char* nombre;
        const char* tipo;
        const char* tamano;
        const char* defecto;
        const char* op;
        const char* valor;
        const char* tipoGuardado;
        const char* largo;
    };
    const Caso casos[] = {
        {"Activo", "bit", "", "1", "", "", "bit", "NULL"},
        {"Alta", "datetime", "", "", ">", "2000-01-01", "datetime", "NULL"},
        {"Peso", "float", "9", "0", "<", "99999.5", "float", "NULL"},
        {"Kms", "int", "", "", "", "", "int", "NULL"},
        {"Costo", "money", "", "0", ">", "-1", "money", "NULL"},
        {"Notas", "ntext", "", "", "", "", "ntext", ""},
        {"Tono", "nvarchar", "30", "'Blanco'", "<>", "Rosa", "nvarchar", "30"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(agregar("MA_VEHICULOS", c.nombre, c.tipo, c.tamano, c.defecto, c.op, c.valor,
                            QStringLiteral("Valor de %1 invalido").arg(c.nombre)))
            << (operador.mostrados().empty() ? std::string("(sin mensaje)")
                                             : operador.mostrados().back().prompt.toStdString());
        const QString col = QStringLiteral("P_") + c.nombre;
        const QStringList info = uno(columnaInfo("MA_VEHICULOS", col)).split('|');
        ASSERT_EQ(info.size(), 4) << col.toStdString();
        EXPECT_EQ(info[0], c.tipoGuardado);
        if (QString(c.largo) != "") {
            EXPECT_EQ(info[1], c.largo);
        }
        EXPECT_EQ(info[2], "YES");
        EXPECT_EQ(info[3] != "NULL", QString(c.defecto) != "") << info[3].toStdString();
        const QString trigger = uno(
            QStringLiteral(
                "SELECT name FROM sysobjects WHERE xtype = 'TR' AND name = 'FMT_MA_VEHICULOS_%1'")
                .arg(col));
        EXPECT_EQ(!trigger.isEmpty(), QString(c.op) != "");
        EXPECT_TRUE(d->campos.contains(col));
    }
    // The listed column is the one just saved, in browsing mode.
    EXPECT_FALSE(d->CampoNuevo);
}

TEST_F(ConDemo, RuleRejectsBadRowsAllAtOnceAndLetsNullsPass) {
    ASSERT_TRUE(agregar("MA_CHOFERES", "Edad", "int", "", "", ">", "17", "Edad invalida"));
    const QString base = QStringLiteral(
        "INSERT INTO MA_CHOFERES (Codigo, Nombre, Activo, P_Edad) VALUES ('%1', 'Prueba', 1, %2)");
    EXPECT_EQ(ejecutar(base.arg("T1", "30")), "");
    EXPECT_EQ(ejecutar(base.arg("T2", "NULL")), "");  // a null passes
    const QString mal = ejecutar(base.arg("T3", "12"));
    EXPECT_TRUE(mal.contains("Edad invalida")) << mal.toStdString();
    EXPECT_EQ(uno("SELECT COUNT(*) FROM MA_CHOFERES WHERE Codigo = 'T3'"), "0");

    // Several rows at once: one bad row stops the whole change.
    const QString antes = uno("SELECT COUNT(*) FROM MA_CHOFERES WHERE P_Edad = 5");
    const QString varias = ejecutar("UPDATE MA_CHOFERES SET P_Edad = 5");
    EXPECT_TRUE(varias.contains("Edad invalida")) << varias.toStdString();
    EXPECT_EQ(uno("SELECT COUNT(*) FROM MA_CHOFERES WHERE P_Edad = 5"), antes);
    EXPECT_EQ(uno("SELECT P_Edad FROM MA_CHOFERES WHERE Codigo = 'T1'"), "30");
}

TEST_F(ConDemo, RuleIsReplacedAndRemovedOnAnExistingColumn) {
    ASSERT_TRUE(agregar("MA_CHOFERES", "Nivel", "nvarchar", "5", "", "<>", "X", "No X"));
    d->seleccionarCampo(indiceDe("P_Nivel"));
    ASSERT_TRUE(d->habilitacion.frmValida);
    d->editor.CboOperadores = "=";
    d->editor.txtValor = "A";
    d->editor.txtValidationText = "Solo A";
    d->VerificaTrigger();
    d->comando("GRABAR");
    EXPECT_TRUE(operador.mostrados().empty());
    const QString ins = QStringLiteral(
        "INSERT INTO MA_CHOFERES (Codigo, Nombre, Activo, P_Nivel) VALUES ('%1', 'N', 1, '%2')");
    EXPECT_TRUE(ejecutar(ins.arg("R1", "X")).contains("Solo A"));
    EXPECT_EQ(ejecutar(ins.arg("R2", "A")), "");
    d->seleccionarCampo(indiceDe("P_Nivel"));
    EXPECT_TRUE(d->editor.txtValidationRule.contains("= 'A'"));

    // Unchecked and saved: the rule is gone.
    d->chkValida_Click(false);
    d->comando("GRABAR");
    EXPECT_EQ(ejecutar(ins.arg("R3", "Z")), "");
    EXPECT_EQ(uno("SELECT COUNT(*) FROM sysobjects WHERE name = 'FMT_MA_CHOFERES_P_Nivel'"), "0");
    d->seleccionarCampo(indiceDe("P_Nivel"));
    EXPECT_FALSE(d->editor.chkValida);
}

TEST_F(ConDemo, LeftoverTriggerOfTheSameNameIsReplaced) {
    ASSERT_EQ(ejecutar(" CREATE TRIGGER FMT_MA_CHOFERES_P_Zona ON [MA_CHOFERES]\r\n FOR INSERT, "
                       "UPDATE AS \r\n IF EXISTS (SELECT * FROM Inserted WHERE NOT (Codigo <> "
                       "'Z1'))\r\n BEGIN RAISERROR ('regla vieja',16,1) ROLLBACK TRANSACTION END"),
              "");
    ASSERT_TRUE(agregar("MA_CHOFERES", "Zona", "nvarchar", "10", "", "<>", "Sur", "Sin Sur"));
    const QString ins = QStringLiteral(
        "INSERT INTO MA_CHOFERES (Codigo, Nombre, Activo, P_Zona) VALUES ('Z1', 'N', 1, '%1')");
    EXPECT_TRUE(ejecutar(ins.arg("Sur")).contains("Sin Sur"));
    EXPECT_EQ(ejecutar(ins.arg("Norte")), "");
}

TEST_F(ConDemo, BadInputIsRefusedBeforeAnyStatementAndKeepsWhatWasTyped) {
    const QString columnasAntes = filas(columnaInfo("MA_VEHICULOS", "%")).join(";");
    const int antes = static_cast<int>(filas("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS "
                                             "WHERE TABLE_NAME = 'MA_VEHICULOS'")
                                           .size());
    struct Caso {
        const char* nombre;
        const char* tipo;
        const char* tamano;
        const char* defecto;
        const char* mensaje;  // part of what the operator is told
    };
    const Caso casos[] = {
        {"2Ruedas", "int", "", "", "empezar con una letra"},
        {"Dos ruedas", "int", "", "", "empezar con una letra"},
        {"Largo", "nvarchar", "abc", "", "1 a 4000"},
        {"Falla", "int", "", "no_existe(", "no se admite en un valor predeterminado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::size_t vistos = operador.mostrados().size();
        EXPECT_FALSE(agregar("MA_VEHICULOS", c.nombre, c.tipo, c.tamano, c.defecto));
        ASSERT_EQ(operador.mostrados().size(), vistos + 1);
        EXPECT_TRUE(operador.mostrados().back().prompt.contains(QString::fromUtf8(c.mensaje)))
            << operador.mostrados().back().prompt.toStdString();
        EXPECT_TRUE(d->CampoNuevo);  // still typing
        EXPECT_EQ(d->editor.txtFieldName, c.nombre);
        EXPECT_EQ(d->editor.txtDefaultValue, c.defecto);
        d->comando("CANCELAR");
    }
    EXPECT_EQ(filas("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = "
                    "'MA_VEHICULOS'")
                  .size(),
              antes);
    EXPECT_EQ(filas(columnaInfo("MA_VEHICULOS", "%")).join(";"), columnasAntes);

    // A column that exists already is refused by name, and a bad rule value too.
    ASSERT_TRUE(agregar("MA_VEHICULOS", "Doble", "int"));
    EXPECT_FALSE(agregar("MA_VEHICULOS", "Doble", "int"));
    EXPECT_TRUE(operador.mostrados().back().prompt.contains("ya existe"));
    d->comando("CANCELAR");
    EXPECT_FALSE(agregar("MA_VEHICULOS", "Anios", "int", "", "", ">", "18 OR 1=1", "m"));
    // The rule could not be built, and a ticked rule without its text is not saved.
    EXPECT_TRUE(operador.mostrados().back().prompt.contains("Generar"));
    EXPECT_TRUE(operador.mostrados().at(operador.mostrados().size() - 2).prompt.contains("entero"))
        << operador.mostrados().back().prompt.toStdString();
}

TEST_F(ConDemo, SavingOnTheAccountsTableRefreshesItsRestrictedView) {
    ASSERT_TRUE(agregar("MA_CUENTAS", "Region", "nvarchar", "20", "'Centro'"));
    const QString vista =
        uno("SELECT VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS WHERE "
            "TABLE_NAME = 'SS_MA_CUENTAS'");
    EXPECT_FALSE(vista.contains("@admin", Qt::CaseInsensitive)) << vista.toStdString();
    EXPECT_EQ(ejecutar("SELECT TOP 1 P_Region FROM SS_MA_CUENTAS"), "");
}
