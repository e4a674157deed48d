// independent reference renderer
