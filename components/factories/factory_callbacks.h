#pragma once
// Adds the member procs of the factories (TQvProFactory, TQvNativeFactory, TQvNetworkFactory)
// to the component library's callback table under their qualified names
// ("TQvProFactory.ProListViewAddItemProc").

class TQvComponentCallbacks;

void QvAddFactoryCallbacks(TQvComponentCallbacks& table);
