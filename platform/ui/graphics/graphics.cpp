// Drawing types of the UI framework (one file per type beside this one).
