#pragma once

// ADO's enumerations and error numbers, with ADO's own values, because callers
// store, compare and log these numbers exactly as the original did.
namespace ado {

enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };

enum CursorLocationEnum { adUseServer = 2, adUseClient = 3 };

enum CursorTypeEnum {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockTypeEnum {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum CommandTypeEnum {
    adCmdUnspecified = -1,
    adCmdText = 1,
    adCmdTable = 2,
    adExecuteNoRecords = 128,
};

enum DataTypeEnum {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum SchemaEnum { adSchemaColumns = 4, adSchemaTables = 20 };

enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };

enum PositionEnum { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

enum IsolationLevelEnum {
    adXactUnspecified = -1,
    adXactChaos = 16,
    adXactReadUncommitted = 256,
    adXactReadCommitted = 4096,
    adXactRepeatableRead = 65536,
    adXactSerializable = 1048576,
};

// Run-time error numbers that callers test for.
constexpr long adErrNoCurrentRecord = 3021;
constexpr long adErrIllegalOperation = 3219;
constexpr long adErrItemNotFound = 3265;
constexpr long adErrObjectClosed = 3704;
constexpr long adErrObjectOpen = 3705;
constexpr long adErrProviderNotFound = 3706;
constexpr long adErrInvalidConnection = 3709;
constexpr long adErrDataConversion = 3421;         // a value that the field's type cannot hold
constexpr long kProviderFailure = -2147467259;     // 0x80004005, E_FAIL
constexpr long kErrorsInCommand = -2147217900;     // 0x80040E14, syntax and most server errors
constexpr long kNoSuchTable = -2147217865;         // 0x80040E37, object not found
constexpr long kIntegrityViolation = -2147217873;  // 0x80040E2F, key, null, check
constexpr long kDataOverflow = -2147217833;        // 0x80040E57, string or binary data truncated

}  // namespace ado
