// The driver's own item handlers that the item table names. Each answers one
// or more of the modes of ItemHandler; an unasked mode answers 0.
#pragma once

#include "item_table.h"

// Declares handlers with one shared signature, so that an item's specification can hold any of
// them as a function pointer and list building can call it without knowing which it is. wMode
// selects the question and with it the structure behind pArgs; wId lets one handler serve several
// settings. A return of 1 means the question was answered or the value accepted, and 0 covers
// refusal, failure and unasked modes alike.
INT ITEM_DeviceNameHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_SpecVersionHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_DmSizeHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_DriverExtraHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_FieldsHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_OrientationHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_PaperSizeHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
// wId picks the side: SETID_PAPER_LENGTH gives the length, other ids the width.
INT ITEM_PaperExtentHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_ScaleHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_CopiesHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_DefaultSourceHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_DuplexHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_TTOptionHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_CollateHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_FormNameHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_IcmHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_AnyValueHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_DriverVersionHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_ModelNameHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_WatermarkNameHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_FaceNameHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
// SETID_SECOND_FACE gets the face name as text; other ids get a whole font record.
INT ITEM_SecondFontHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
INT ITEM_SlotPaperHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);

// The colour field's handler lives with the device mode.
INT DEVM_ColorItemHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
