import { Component, type ErrorInfo, type ReactNode } from 'react';
import './ErrorBoundary.css';

interface Props {
  children: ReactNode;
  /** a change (the history entry key) clears a caught error without remounting the children */
  resetKey?: string;
  /** drawn instead of the full-window crash screen; `reset` clears the error and renders the children again */
  fallback?: (error: Error, reset: () => void) => ReactNode;
}

export class ErrorBoundary extends Component<Props, { error: Error | null }> {
  state = { error: null as Error | null };

  static getDerivedStateFromError(error: Error) {
    return { error };
  }

  componentDidUpdate(prev: Props) {
    if (this.state.error && prev.resetKey !== this.props.resetKey) this.setState({ error: null });
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error('[ErrorBoundary]', error, info.componentStack);
  }

  reset = () => this.setState({ error: null });

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    if (this.props.fallback) return this.props.fallback(error, this.reset);
    return (
      <div className="qn-crash" role="alert">
        <div className="qn-crash-emoji" aria-hidden="true">
          ⚠️
        </div>
        <h1>Quelque chose a planté</h1>
        <p>Une erreur inattendue s'est produite. Vous pouvez essayer de réessayer ou recharger la page.</p>
        <div className="qn-crash-buttons">
          <button type="button" onClick={this.reset}>
            Réessayer
          </button>
          <button type="button" onClick={() => window.location.reload()}>
            Recharger la page
          </button>
        </div>
      </div>
    );
  }
}
