// What the lookup's default masks name (consultas.qxd): the views and small
// tables that the family's programs read in their lookups, so that each default
// lookup works on the demo as it does on a company's database.
#include "ado/demo/DatosDemo.h"
#include "ado/demo/Guion.h"

namespace ado::demo {

namespace {

// VT_MA_ARTICULOS is the article view with stock that every lookup of
// V_MA_ARTICULOS reads; the customer and supplier views hide the confidential
// accounts, as the restricted view of MA_CUENTAS does. A user who is no
// administrator reads the deposits through SS_V_TA_DEPOSITO, those of its own
// business unit (as the family's restricted views narrow them).
const char* const kVistasConsultas = R"SQL(
CREATE VIEW VT_MA_ARTICULOS AS
SELECT IdArticulo, Descripcion, Familia, Marca, UnidadMedida, PrecioVenta, Stock,
    CASE WHEN Activo = 1 THEN 0 ELSE 1 END AS SUSPENDIDO
FROM V_MA_ARTICULOS
GO
CREATE VIEW VT_CLIENTES AS
SELECT c.Codigo AS CODIGO, c.Nombre AS RAZON_SOCIAL, a.Contacto AS CONTACTO, c.Localidad,
    c.Telefono, CASE WHEN c.Activa = 1 THEN 0 ELSE 1 END AS Dada_De_Baja
FROM MA_CUENTAS c LEFT JOIN MA_CUENTASADIC a ON a.Codigo = c.Codigo
WHERE c.Tipo = 'C' AND c.Confidencial = 0
GO
CREATE VIEW VT_PROVEEDORES AS
SELECT c.Codigo AS CODIGO, c.Nombre AS RAZON_SOCIAL, a.Contacto AS CONTACTO, c.Localidad,
    c.Telefono, CASE WHEN c.Activa = 1 THEN 0 ELSE 1 END AS Dada_De_Baja
FROM MA_CUENTAS c LEFT JOIN MA_CUENTASADIC a ON a.Codigo = c.Codigo
WHERE c.Tipo = 'P' AND c.Confidencial = 0
GO
CREATE VIEW SS_V_TA_DEPOSITO AS
SELECT d.IdDeposito, d.Descripcion, d.UnidadNegocio FROM V_TA_DEPOSITO d
WHERE d.UnidadNegocio IN (SELECT u.UNegocio FROM TA_USUARIOS u WHERE u.Nombre = USER_NAME())
GO
)SQL";

const char* const kTablasConsultas = R"SQL(
CREATE TABLE [dbo].[MA_CONTACTOS] (
    [Codigo] [nvarchar] (15) NOT NULL ,
    [Nombre_y_Apellido] [nvarchar] (100) NOT NULL ,
    [Domicilio] [nvarchar] (100) NULL ,
    [Localidad] [nvarchar] (50) NULL ,
    [Telefono] [nvarchar] (30) NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[MA_CONTACTOS] WITH NOCHECK ADD CONSTRAINT
    [PK_MA_CONTACTOS] PRIMARY KEY NONCLUSTERED ( [Codigo] ) ON [PRIMARY]
GO
CREATE TABLE [dbo].[V_TA_VENDEDORES] (
    [IDVENDEDOR] [nvarchar] (4) NOT NULL ,
    [NOMBRE] [nvarchar] (60) NOT NULL
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[V_TA_TECNICOS] (
    [IDTECNICO] [nvarchar] (4) NOT NULL ,
    [NOMBRE] [nvarchar] (60) NOT NULL
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[V_TA_Tareas] (
    [IdTarea] [nvarchar] (20) NOT NULL ,
    [Descripcion] [nvarchar] (100) NOT NULL
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[V_TA_UnidadNegocio] (
    [Codigo] [nvarchar] (4) NOT NULL ,
    [Descripcion] [nvarchar] (60) NOT NULL
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[V_TA_DEPOSITO] (
    [IdDeposito] [nvarchar] (4) NOT NULL ,
    [Descripcion] [nvarchar] (60) NOT NULL ,
    [UnidadNegocio] [nvarchar] (4) NOT NULL
) ON [PRIMARY]
GO
)SQL";

const char* const kDatosConsultas = R"SQL(
INSERT INTO MA_CONTACTOS (Codigo, Nombre_y_Apellido, Domicilio, Localidad, Telefono)
SELECT a.Codigo, a.Contacto, c.Domicilio, c.Localidad, a.TelefonoContacto
FROM MA_CUENTASADIC a JOIN MA_CUENTAS c ON c.Codigo = a.Codigo WHERE a.Contacto IS NOT NULL
GO
UPDATE MA_CUENTAS SET Descripcion = Nombre
GO
INSERT INTO V_TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES (N'V01', N'Lucía Fernández Ortega')
INSERT INTO V_TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES (N'V02', N'Marcos Giménez Prieto')
INSERT INTO V_TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES (N'V03', N'Elena Sánchez Ruiz')
INSERT INTO V_TA_TECNICOS (IDTECNICO, NOMBRE) VALUES (N'T01', N'Andrés Molina Vega')
INSERT INTO V_TA_TECNICOS (IDTECNICO, NOMBRE) VALUES (N'T02', N'Rosa Castillo Peña')
INSERT INTO V_TA_Tareas (IdTarea, Descripcion) VALUES (N'CAMPOS', N'Campos personalizados')
INSERT INTO V_TA_Tareas (IdTarea, Descripcion) VALUES (N'SCRIPTS', N'Ejecución de scripts')
INSERT INTO V_TA_Tareas (IdTarea, Descripcion) VALUES (N'VERIFICAR', N'Actualización de la base')
INSERT INTO V_TA_UnidadNegocio (Codigo, Descripcion) VALUES (N'   1', N'Casa central')
INSERT INTO V_TA_UnidadNegocio (Codigo, Descripcion) VALUES (N'   2', N'Sucursal norte')
INSERT INTO V_TA_DEPOSITO (IdDeposito, Descripcion, UnidadNegocio) VALUES (N'D01', N'Almacén central', N'   1')
INSERT INTO V_TA_DEPOSITO (IdDeposito, Descripcion, UnidadNegocio) VALUES (N'D02', N'Almacén norte', N'   2')
GO
)SQL";

}  // namespace

QStringList lotesConsultas() {
    return partirEnLotes(QString::fromUtf8(kTablasConsultas)) +
           partirEnLotes(QString::fromUtf8(kDatosConsultas)) +
           partirEnLotes(QString::fromUtf8(kVistasConsultas));
}

}  // namespace ado::demo
