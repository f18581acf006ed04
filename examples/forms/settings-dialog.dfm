object SettingsDialog: TForm
  Left = 240
  Top = 160
  Width = 468
  Height = 372
  Caption = 'Settings'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  object Aligner: TAligningPanel
    Left = 0
    Top = 0
    Width = 460
    Height = 345
    Align = alClient
    BevelOuter = bvNone
    SizePanelsBevels = True
    GlueLabels = True
    AligningActive = True
    MinWidth = 448
    MinHeight = 311
    object Profile: TGroupBox
      Left = 12
      Top = 8
      Width = 436
      Height = 78
      Caption = '&Profile'
      TabOrder = 0
      object UserNameLabel: TLabel
        Left = 12
        Top = 23
        Width = 57
        Height = 13
        Caption = 'User &name:'
        FocusControl = UserNameEdit
      end
      object EmailLabel: TLabel
        Left = 12
        Top = 50
        Width = 33
        Height = 13
        Caption = '&E-mail:'
        FocusControl = EmailEdit
      end
      object UserNameEdit: TEdit
        Left = 84
        Top = 19
        Width = 340
        Height = 21
        TabOrder = 0
      end
      object EmailEdit: TEdit
        Left = 84
        Top = 46
        Width = 340
        Height = 21
        TabOrder = 1
      end
    end
    object Theme: TRadioGroup
      Left = 12
      Top = 94
      Width = 436
      Height = 44
      Caption = '&Theme'
      Columns = 3
      Items.Strings = (
        'Light'
        'Dark'
        'Follow the system')
      ItemIndex = 2
      TabOrder = 1
    end
    object Startup: TGroupBox
      Left = 12
      Top = 146
      Width = 212
      Height = 94
      Caption = '&Startup'
      TabOrder = 2
      object LastProject: TRadioButton
        Left = 10
        Top = 20
        Width = 190
        Height = 17
        Caption = 'Open the &last project'
        Checked = True
        TabOrder = 0
      end
      object NewProject: TRadioButton
        Left = 10
        Top = 44
        Width = 190
        Height = 17
        Caption = 'Start a new pro&ject'
        TabOrder = 1
      end
      object WelcomePage: TRadioButton
        Left = 10
        Top = 68
        Width = 190
        Height = 17
        Caption = 'Show the &welcome page'
        TabOrder = 2
      end
    end
    object General: TGroupBox
      Left = 236
      Top = 146
      Width = 212
      Height = 94
      Caption = '&General'
      TabOrder = 3
      object CheckUpdates: TCheckBox
        Left = 10
        Top = 20
        Width = 190
        Height = 17
        Caption = 'Check for &updates'
        State = cbChecked
        TabOrder = 0
      end
      object ShowTips: TCheckBox
        Left = 10
        Top = 44
        Width = 190
        Height = 17
        Caption = 'Show t&ips at startup'
        TabOrder = 1
      end
      object SendReports: TCheckBox
        Left = 10
        Top = 68
        Width = 190
        Height = 17
        AllowGrayed = True
        Caption = 'Send error &reports'
        State = cbGrayed
        TabOrder = 2
      end
    end
    object FolderLabel: TLabel
      Left = 12
      Top = 256
      Width = 81
      Height = 13
      Caption = '&Download folder:'
      FocusControl = FolderEdit
    end
    object FolderEdit: TEdit
      Left = 104
      Top = 252
      Width = 344
      Height = 21
      TabOrder = 4
    end
    object Rule: TBevel
      Left = 12
      Top = 290
      Width = 436
      Height = 2
      Shape = bsTopLine
    end
    object OkButton: TButton
      Left = 292
      Top = 304
      Width = 75
      Height = 25
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 5
    end
    object CancelButton: TButton
      Left = 373
      Top = 304
      Width = 75
      Height = 25
      Cancel = True
      Caption = 'Cancel'
      ModalResult = 2
      TabOrder = 6
    end
  end
end
