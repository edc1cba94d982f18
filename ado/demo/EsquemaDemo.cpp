// The demo databases' tables, keys, indexes and views, written as SQL Server's
// own scripting writes them (a batch per "GO"), so that creating the demo runs
// the same statement forms that the family's upgrade scripts use.
#include "ado/demo/DatosDemo.h"
#include "ado/demo/Demo.h"
#include "ado/demo/Guion.h"

namespace ado::demo {

namespace {

// The seven master tables that accept custom columns.
const char* const kMaestras = R"SQL(
CREATE TABLE [dbo].[MA_VEHICULOS] (
    [Codigo] [nvarchar] (25) NOT NULL ,
    [Matricula] [nvarchar] (20) NULL ,
    [Modelo] [nvarchar] (50) NULL ,
    [Serie] [nvarchar] (20) NULL ,
    [Descripcion] [nvarchar] (150) NULL ,
    [Ubicacion] [nvarchar] (150) NULL ,
    [Caracteristicas] [ntext] NULL ,
    [Imagen] [image] NULL
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO
ALTER TABLE [dbo].[MA_VEHICULOS] WITH NOCHECK ADD CONSTRAINT
    [PK_MA_VEHICULOS] PRIMARY KEY NONCLUSTERED ( [Codigo] ) ON [PRIMARY]
GO
CREATE NONCLUSTERED INDEX [IX_MA_VEHICULOS] ON [dbo].[MA_VEHICULOS] ([Matricula]) ON [PRIMARY]
GO
CREATE NONCLUSTERED INDEX [IX_MA_VEHICULOS_1] ON [dbo].[MA_VEHICULOS] ([Modelo]) ON [PRIMARY]
GO
CREATE NONCLUSTERED INDEX [IX_MA_VEHICULOS_2] ON [dbo].[MA_VEHICULOS] ([Serie]) ON [PRIMARY]
GO
CREATE TABLE [dbo].[MA_CHOFERES] (
    [Codigo] [nvarchar] (10) NOT NULL ,
    [Nombre] [nvarchar] (60) NOT NULL ,
    [DNI] [nvarchar] (15) NULL ,
    [Telefono] [nvarchar] (30) NULL ,
    [Domicilio] [nvarchar] (100) NULL ,
    [Localidad] [nvarchar] (50) NULL ,
    [CategoriaCarne] [nvarchar] (10) NULL ,
    [VENCIMIENTO_REGISTRO] [datetime] NULL ,
    [FECHAINGRESO] [datetime] NULL ,
    [Vehiculo] [nvarchar] (25) NULL ,
    [Activo] [bit] NOT NULL ,
    [Observaciones] [ntext] NULL
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO
ALTER TABLE [dbo].[MA_CHOFERES] WITH NOCHECK ADD CONSTRAINT
    [PK_MA_CHOFERES] PRIMARY KEY NONCLUSTERED ( [Codigo] ) ON [PRIMARY]
GO
ALTER TABLE [dbo].[MA_CHOFERES] ADD CONSTRAINT [DF_MA_CHOFERES_Activo] DEFAULT (1) FOR [Activo]
GO
CREATE NONCLUSTERED INDEX [IX_MA_CHOFERES] ON [dbo].[MA_CHOFERES] ([Nombre]) ON [PRIMARY]
GO
CREATE UNIQUE NONCLUSTERED INDEX [IX_MA_CHOFERES_DNI] ON [dbo].[MA_CHOFERES] ([DNI]) ON [PRIMARY]
GO
CREATE TABLE [dbo].[MA_CUENTAS] (
    [Codigo] [nvarchar] (15) NOT NULL ,
    [Nombre] [nvarchar] (100) NOT NULL ,
    [Tipo] [nvarchar] (1) NOT NULL ,
    [NIF] [nvarchar] (15) NULL ,
    [Domicilio] [nvarchar] (100) NULL ,
    [Localidad] [nvarchar] (50) NULL ,
    [Provincia] [nvarchar] (50) NULL ,
    [CodigoPostal] [nvarchar] (10) NULL ,
    [Telefono] [nvarchar] (30) NULL ,
    [Email] [nvarchar] (100) NULL ,
    [LimiteCredito] [money] NULL ,
    [Saldo] [money] NOT NULL ,
    [FECHA_ALTA] [datetime] NULL ,
    [Confidencial] [bit] NOT NULL ,
    [Activa] [bit] NOT NULL ,
    [Descripcion] [nvarchar] (100) NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[MA_CUENTAS] WITH NOCHECK ADD CONSTRAINT
    [PK_MA_CUENTAS] PRIMARY KEY NONCLUSTERED ( [Codigo] ) ON [PRIMARY]
GO
ALTER TABLE [dbo].[MA_CUENTAS] ADD CONSTRAINT [DF_MA_CUENTAS_Saldo] DEFAULT (0) FOR [Saldo]
GO
ALTER TABLE [dbo].[MA_CUENTAS] ADD CONSTRAINT [DF_MA_CUENTAS_Confidencial] DEFAULT (0) FOR [Confidencial]
GO
ALTER TABLE [dbo].[MA_CUENTAS] ADD CONSTRAINT [DF_MA_CUENTAS_Activa] DEFAULT (1) FOR [Activa]
GO
CREATE NONCLUSTERED INDEX [IX_MA_CUENTAS] ON [dbo].[MA_CUENTAS] ([Nombre]) ON [PRIMARY]
GO
CREATE NONCLUSTERED INDEX [IX_MA_CUENTAS_1] ON [dbo].[MA_CUENTAS] ([Tipo], [Codigo]) ON [PRIMARY]
GO
CREATE TABLE [dbo].[MA_CUENTASADIC] (
    [Codigo] [nvarchar] (15) NOT NULL ,
    [Contacto] [nvarchar] (60) NULL ,
    [Cargo] [nvarchar] (40) NULL ,
    [TelefonoContacto] [nvarchar] (30) NULL ,
    [Web] [nvarchar] (100) NULL ,
    [Rubro] [nvarchar] (40) NULL ,
    [DiasPago] [int] NULL ,
    [Observaciones] [ntext] NULL ,
    [FECHA_MODIFICACION] [datetime] NULL
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO
ALTER TABLE [dbo].[MA_CUENTASADIC] WITH NOCHECK ADD CONSTRAINT
    [PK_MA_CUENTASADIC] PRIMARY KEY NONCLUSTERED ( [Codigo] ) ON [PRIMARY]
GO
CREATE NONCLUSTERED INDEX [IX_MA_CUENTASADIC] ON [dbo].[MA_CUENTASADIC] ([Rubro]) ON [PRIMARY]
GO
CREATE TABLE [dbo].[P_MA_EMPRESAS] (
    [Codigo] [nvarchar] (10) NOT NULL ,
    [RazonSocial] [nvarchar] (100) NOT NULL ,
    [NIF] [nvarchar] (15) NULL ,
    [Domicilio] [nvarchar] (100) NULL ,
    [Localidad] [nvarchar] (50) NULL ,
    [Provincia] [nvarchar] (50) NULL ,
    [Telefono] [nvarchar] (30) NULL ,
    [Email] [nvarchar] (100) NULL ,
    [Moneda] [nvarchar] (3) NOT NULL ,
    [FECHA_ALTA] [datetime] NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[P_MA_EMPRESAS] WITH NOCHECK ADD CONSTRAINT
    [PK_P_MA_EMPRESAS] PRIMARY KEY NONCLUSTERED ( [Codigo] ) ON [PRIMARY]
GO
ALTER TABLE [dbo].[P_MA_EMPRESAS] ADD CONSTRAINT [DF_P_MA_EMPRESAS_Moneda] DEFAULT (N'EUR') FOR [Moneda]
GO
CREATE TABLE [dbo].[V_MA_ARTICULOS] (
    [IdArticulo] [nvarchar] (20) NOT NULL ,
    [Descripcion] [nvarchar] (100) NOT NULL ,
    [Familia] [nvarchar] (30) NULL ,
    [Marca] [nvarchar] (40) NULL ,
    [UnidadMedida] [nvarchar] (10) NULL ,
    [PrecioCosto] [money] NULL ,
    [PrecioVenta] [money] NULL ,
    [Stock] [float] NULL ,
    [StockMinimo] [float] NULL ,
    [CodigoBarra] [nvarchar] (20) NULL ,
    [Activo] [bit] NOT NULL ,
    [FECHA_ALTA] [datetime] NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[V_MA_ARTICULOS] WITH NOCHECK ADD CONSTRAINT
    [PK_V_MA_ARTICULOS] PRIMARY KEY NONCLUSTERED ( [IdArticulo] ) ON [PRIMARY]
GO
ALTER TABLE [dbo].[V_MA_ARTICULOS] ADD CONSTRAINT [DF_V_MA_ARTICULOS_Activo] DEFAULT (1) FOR [Activo]
GO
CREATE NONCLUSTERED INDEX [IX_V_MA_ARTICULOS] ON [dbo].[V_MA_ARTICULOS] ([Descripcion]) ON [PRIMARY]
GO
CREATE NONCLUSTERED INDEX [IX_V_MA_ARTICULOS_1] ON [dbo].[V_MA_ARTICULOS] ([Familia]) ON [PRIMARY]
GO
CREATE TABLE [dbo].[V_MA_MANTENIMIENTOS] (
    [Codigo] [nvarchar] (15) NOT NULL ,
    [Vehiculo] [nvarchar] (25) NOT NULL ,
    [FECHA] [datetime] NOT NULL ,
    [Tipo] [nvarchar] (30) NULL ,
    [Kilometraje] [int] NULL ,
    [Taller] [nvarchar] (60) NULL ,
    [Descripcion] [nvarchar] (200) NULL ,
    [Importe] [money] NULL ,
    [Realizado] [bit] NOT NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[V_MA_MANTENIMIENTOS] WITH NOCHECK ADD CONSTRAINT
    [PK_V_MA_MANTENIMIENTOS] PRIMARY KEY NONCLUSTERED ( [Codigo] ) ON [PRIMARY]
GO
ALTER TABLE [dbo].[V_MA_MANTENIMIENTOS] ADD CONSTRAINT [DF_V_MA_MANTENIMIENTOS_Realizado] DEFAULT (0) FOR [Realizado]
GO
CREATE NONCLUSTERED INDEX [IX_V_MA_MANTENIMIENTOS] ON [dbo].[V_MA_MANTENIMIENTOS] ([Vehiculo], [FECHA]) ON [PRIMARY]
GO
)SQL";

// The configuration table: both databases have one.
const char* const kConfiguracion = R"SQL(
CREATE TABLE [dbo].[TA_CONFIGURACION] (
    [Grupo] [nvarchar] (50) NULL ,
    [Clave] [nvarchar] (100) NOT NULL ,
    [Valor] [nvarchar] (255) NULL ,
    [ValorAux] [nvarchar] (255) NULL ,
    [PoliticaNegocio] [bit] NOT NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[TA_CONFIGURACION] WITH NOCHECK ADD CONSTRAINT
    [PK_TA_CONFIGURACION] PRIMARY KEY NONCLUSTERED ( [Clave] ) ON [PRIMARY]
GO
ALTER TABLE [dbo].[TA_CONFIGURACION] ADD CONSTRAINT [DF_TA_CONFIGURACION_PoliticaNegocio] DEFAULT (0) FOR [PoliticaNegocio]
GO
)SQL";

// Permissions, audit and error tables shared by the family.
const char* const kComunes = R"SQL(
CREATE TABLE [dbo].[TA_USUARIOS] (
    [Nombre] [nvarchar] (50) NOT NULL ,
    [NombreCompleto] [nvarchar] (100) NULL ,
    [Administrador] [int] NOT NULL ,
    [UNegocio] [nvarchar] (4) NULL ,
    [verproforma] [bit] NOT NULL ,
    [Email] [nvarchar] (100) NULL ,
    [Activo] [bit] NOT NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[TA_USUARIOS] WITH NOCHECK ADD CONSTRAINT
    [PK_TA_USUARIOS] PRIMARY KEY NONCLUSTERED ( [Nombre] ) ON [PRIMARY]
GO
ALTER TABLE [dbo].[TA_USUARIOS] ADD CONSTRAINT [DF_TA_USUARIOS_Administrador] DEFAULT (0) FOR [Administrador]
GO
ALTER TABLE [dbo].[TA_USUARIOS] ADD CONSTRAINT [DF_TA_USUARIOS_verproforma] DEFAULT (0) FOR [verproforma]
GO
ALTER TABLE [dbo].[TA_USUARIOS] ADD CONSTRAINT [DF_TA_USUARIOS_Activo] DEFAULT (1) FOR [Activo]
GO
CREATE TABLE [dbo].[TA_MENU] (
    [Clave] [nvarchar] (20) NOT NULL ,
    [Proceso] [nvarchar] (100) NULL ,
    [Nombre] [nvarchar] (100) NULL ,
    [Padre] [nvarchar] (20) NULL ,
    [Orden] [int] NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[TA_MENU] WITH NOCHECK ADD CONSTRAINT
    [PK_TA_MENU] PRIMARY KEY NONCLUSTERED ( [Clave] ) ON [PRIMARY]
GO
CREATE TABLE [dbo].[TA_TAREAS] (
    [USUARIO] [nvarchar] (50) NOT NULL ,
    [TAREA] [nvarchar] (20) NOT NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[TA_TAREAS] WITH NOCHECK ADD CONSTRAINT
    [PK_TA_TAREAS] PRIMARY KEY NONCLUSTERED ( [USUARIO], [TAREA] ) ON [PRIMARY]
GO
CREATE TABLE [dbo].[Control_Acceso] (
    [id] [int] IDENTITY (1, 1) NOT NULL ,
    [Maquina] [nvarchar] (50) NULL ,
    [Usuario] [nvarchar] (50) NULL ,
    [Formulario] [nvarchar] (100) NULL ,
    [Tarea] [nvarchar] (100) NULL ,
    [Ingreso] [nvarchar] (20) NULL ,
    [NombreUsuario] [nvarchar] (50) NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[Control_Acceso] WITH NOCHECK ADD CONSTRAINT
    [PK_Control_Acceso] PRIMARY KEY NONCLUSTERED ( [id] ) ON [PRIMARY]
GO
CREATE TABLE [dbo].[AUX_ERR] (
    [id] [int] IDENTITY (1, 1) NOT NULL ,
    [Proceso] [nvarchar] (50) NULL ,
    [fecha] [nvarchar] (20) NULL ,
    [Error] [int] NULL ,
    [Descripcion] [nvarchar] (250) NULL ,
    [SQL] [ntext] NULL ,
    [pc] [nvarchar] (50) NULL ,
    [Usuario] [nvarchar] (50) NULL
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO
ALTER TABLE [dbo].[AUX_ERR] WITH NOCHECK ADD CONSTRAINT
    [PK_AUX_ERR] PRIMARY KEY NONCLUSTERED ( [id] ) ON [PRIMARY]
GO
)SQL";

// Views. SS_MA_CUENTAS is the restricted view that users who are not
// administrators read instead of MA_CUENTAS: confidential accounts are hidden.
// qx_documentador documents every column: its "character_octet_length" is the
// length as the designer shows and re-creates it (the declared length in
// characters), NULL for types without one.
const char* const kVistas = R"SQL(
CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE Confidencial = 0
GO
CREATE VIEW qx_documentador AS
SELECT TABLE_CATALOG, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE,
    CASE WHEN DATA_TYPE IN ('nvarchar', 'varchar', 'nchar', 'char')
         THEN CHARACTER_MAXIMUM_LENGTH ELSE NULL END AS character_octet_length,
    CHARACTER_MAXIMUM_LENGTH, COLUMN_DEFAULT, IS_NULLABLE
FROM INFORMATION_SCHEMA.COLUMNS
GO
)SQL";

const char* const kEstadisticas = R"SQL(
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES (N'BaseDeDatos', N'TIMEOUT', N'360', N'', 0)
GO
)SQL";

// A principal's name as a bracketed identifier (the statistics login's comes
// from the site's settings).
QString corchetes(const QString& nombre) {
    return QLatin1Char('[') + QString(nombre).replace(QLatin1Char(']'), QStringLiteral("]]")) +
           QLatin1Char(']');
}

}  // namespace

QString lotePermisosBase(const QString& operador) {
    // The operator reads and writes the business tables, never the
    // confidential accounts' table (only their view) nor who may do what.
    const QString u = corchetes(operador);
    return QStringLiteral(
               "CREATE USER %1 FOR LOGIN %1\n"
               "ALTER ROLE db_datareader ADD MEMBER %1\n"
               "ALTER ROLE db_datawriter ADD MEMBER %1\n"
               "DENY SELECT, INSERT, UPDATE, DELETE ON MA_CUENTAS TO %1\n"
               "GRANT SELECT ON SS_MA_CUENTAS TO %1\n"
               "DENY INSERT, UPDATE, DELETE ON TA_USUARIOS TO %1\n"
               "DENY INSERT, UPDATE, DELETE ON TA_TAREAS TO %1\n"
               "DENY INSERT, UPDATE, DELETE ON TA_MENU TO %1")
        .arg(u);
}

QString lotePermisosEstadisticas(const QString& usuarioEstadisticas) {
    const QString u = corchetes(usuarioEstadisticas);
    return QStringLiteral("CREATE USER %1 FOR LOGIN %1\n"
                          "GRANT SELECT, INSERT, UPDATE, DELETE ON TA_CONFIGURACION TO %1")
        .arg(u);
}

QStringList lotesBasePrincipal() {
    QStringList lotes = partirEnLotes(QString::fromUtf8(kMaestras));
    lotes << partirEnLotes(QString::fromUtf8(kConfiguracion));
    lotes << partirEnLotes(QString::fromUtf8(kComunes));
    lotes << lotesDatosSistema(kAdministrador);
    lotes << lotesDatosMaestros();
    lotes << partirEnLotes(QString::fromUtf8(kVistas));
    lotes << lotesConsultas();
    return lotes;
}

QStringList lotesEstadisticas() {
    return partirEnLotes(QString::fromUtf8(kConfiguracion)) +
           partirEnLotes(QString::fromUtf8(kEstadisticas));
}

}  // namespace ado::demo
